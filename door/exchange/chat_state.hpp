// The chat record last read and the member table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gabbler {

// One member of the current chat. The identity fields come from the chat record; the
// reading state belongs to the text flow and stays with the table position when the
// record is read again (the window rebuild carries it over to members who stay).
struct MemberEntry {
  std::string firstName;  // control characters shown as "?"
  std::string lastName;
  int16_t channel = 0;
  int16_t screenHeight = 0;
  int16_t lineNumber = 0;
  int16_t windowColour = 3;

  // Where the window's next character goes (screen row, column 1 to 79).
  int16_t windowRow = 0;
  int16_t windowColumn = 1;

  // Reading state of the text flow.
  int16_t readPosition = 0;
  int16_t readGeneration = 0;
  int32_t lastTextTick = 0;
  bool pollNow = false;
  bool notResponding = false;  // treated as gone: never read, never sent to
  bool notified = false;       // during one broadcast: written or given up
  // He told us he left: whoever holds his line and channel at the next rebuild is a new
  // arrival, read from the start of his record, not a member who stayed.
  bool departed = false;
};

struct ChatState {
  // The most members this instance can hold: the smallest of maxUsersPerChat,
  // userScreenLines / 3 and maxChatters; fixed at start-up (sizeMemberTable).
  int16_t memberLimit = 0;

  int16_t openFlag = 1;      // 1 open, 0 private
  int16_t sysopRequest = 0;  // byte 1 of the record, written back as read
  bool spied = false;        // byte 2 of the record: its members log it
  std::string startTime;     // HH:MM:SS
  std::string subject;       // trailing spaces removed
  // Members in the table: members[0 .. memberCount-1] are members 1 to memberCount.
  // Once the instance is in the chat its own entry is the last one.
  int16_t memberCount = 0;
  std::vector<MemberEntry> members;  // memberLimit entries
  // Members the record holds beyond what the table can hold (only a record written by
  // instances with taller screens); kept so that a rewrite never drops them.
  std::vector<MemberEntry> overflow;
  int16_t chatMaxWindows = 16;  // smallest screen height / 3, at most 16
  int16_t paletteNext = 0;      // next window colour of the palette, never reset
  std::string joinTime;         // HH:MM:SS of the own entry into the chat
};

// Members of the chat record as read, the table and the overflow together.
inline int recordMemberCount(const ChatState& chat) {
  return chat.memberCount + int(chat.overflow.size());
}

}  // namespace gabbler
