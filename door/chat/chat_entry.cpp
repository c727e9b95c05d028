#include "door/chat/chat_entry.hpp"

#include <algorithm>
#include <vector>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/chat/new_chat.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/chat_text.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/liveness.hpp"
#include "door/exchange/notify_records.hpp"
#include "door/exchange/wake.hpp"
#include "door/screen/status.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

namespace {

// Gives the channel back before the door ends over a file it cannot use.
[[noreturn]] void abandonEntry(Door& door, const std::string& fileName, bool tooShort) {
  closeChats(door);
  releaseChannel(door, door.exchange.ownChannel);
  door.exchange.ownChannel = 0;
  if (tooShort) exchangeFileTooShort(door, fileName);
  fatalError(door, "Error reading " + exchangePath(door, fileName));
}

// Every record the entry will touch must be inside its file, so that no write ever
// lands beyond the end of an exchange file generated for fewer chats or channels.
void checkRecordsExist(Door& door, int chat, int channel) {
  struct Needed {
    const std::string& name;
    int64_t offset;
    int64_t length;
  };
  const Needed needed[] = {
      {chatsFileName, chatRecordOffset(door.settings, chat), chatRecordLength(door.settings)},
      {chatTextFileName, textRecordOffset(channel), textRecordLength},
      {oneLinerFileName, oneLinerRecordOffset(channel), oneLinerRecordLength},
      {notifyFileName, notifyRecordOffset(channel), notifyRecordLength},
  };
  for (const Needed& n : needed)
    if (!exchangeRecordExists(door, n.name, n.offset, n.length)) abandonEntry(door, n.name, true);
}

MemberEntry ownEntry(Door& door) {
  const SessionState& s = door.session;
  MemberEntry m;
  m.firstName = cut(printableText(s.firstName), 20);
  m.lastName = cut(printableText(s.lastName), 20);
  m.channel = door.exchange.ownChannel;
  m.screenHeight = int16_t(std::clamp<int>(s.userScreenLines, 0, 255));
  m.lineNumber = s.lineNumber;
  m.windowColour = ownWindowColour;
  return m;
}

// Writes the first member's decision: byte 0 and the subject at 11 of the record.
void writeNewChatFields(Door& door, const NewChat& decided) {
  openChats(door, ExchangeShare::exclusive);
  const int64_t at = chatRecordOffset(door.settings, door.exchange.currentChat);
  const uint8_t flag = uint8_t(decided.openFlag);
  uint8_t subject[40];
  putText(subject, decided.subject, sizeof subject);
  const bool written =
      door.os.files->write(door.exchange.chatsFile, at, &flag, 1) == dosError::none &&
      door.os.files->write(door.exchange.chatsFile, at + 11, subject, sizeof subject) ==
          dosError::none;
  if (written) chatsChanged(door, door.exchange.currentChat);
  closeChats(door);
  // The chat is entered either way; the others then see it as it was.
  checkExchange(door, written, "Error writing", chatsFileName);
}

// Takes the own entry out of the member table (or the overflow). Only the own entry:
// when the record no longer holds it (regenerated meanwhile) nobody else is dropped.
void removeOwnEntry(Door& door) {
  ChatState& chat = door.chat;
  std::vector<MemberEntry> all(chat.members.begin(), chat.members.begin() + chat.memberCount);
  all.insert(all.end(), chat.overflow.begin(), chat.overflow.end());
  auto own = std::find_if(all.begin(), all.end(), [&](const MemberEntry& m) {
    return m.lineNumber == door.session.lineNumber && m.channel == door.exchange.ownChannel;
  });
  if (own == all.end()) return;
  const int at = int(own - all.begin());
  if (at == chat.memberCount - 1 && chat.overflow.empty()) {
    --chat.memberCount;  // the usual case: the own entry is the last one
    return;
  }
  all.erase(own);
  const int inTable = std::min<int>(int(all.size()), chat.memberLimit);
  for (int i = 0; i < inTable; ++i) copyMemberIdentity(chat.members[size_t(i)], all[size_t(i)]);
  chat.memberCount = int16_t(inTable);
  chat.overflow.assign(all.begin() + inTable, all.end());
}

// An entry given up after the own event record was emptied: the record says "not in a
// chat" again, as a free channel's does, and the text and event files are closed.
void leaveRecordsUnused(Door& door) {
  writeOwnNotifyCode(door, notifyNotInChat);
  closeNotifyFile(door);
  closeChatText(door);
}

}  // namespace

EnterResult enterChat(Door& door) {
  ExchangeState& x = door.exchange;
  ChatState& chat = door.chat;
  const int k = x.currentChat;
  if (!lineNumberCanChat(door)) return EnterResult::lineTooHigh;
  if (!validChat(door, k)) fatalError(door, "Error reading " + exchangePath(door, chatsFileName));

  claimChannel(door);
  checkRecordsExist(door, k, x.ownChannel);
  // A member whose door is gone neither fills the chat nor gets our events.
  dropDeadMembers(door);

  // The own event record is emptied before the own slot appears in the chat record: a
  // member who enters at the same moment may tell us of his arrival as soon as he sees the
  // slot, and emptying the record afterwards would wipe that (or he would take us for gone).
  openChatText(door);
  checkExchange(door, writeOwnNotifyCode(door, notifyEmpty), "Error writing", notifyFileName);

  openChats(door, ExchangeShare::exclusive);
  const int read = readChatRecord(door);
  followChatSpyFlag(door);
  if (read != 0) abandonEntry(door, chatsFileName, read == recordBeyondEnd);
  if (chatIsFull(door)) {
    // Filled up since the caller looked, or more members than this screen can hold.
    closeChats(door);
    leaveRecordsUnused(door);
    releaseChannel(door, x.ownChannel);
    x.ownChannel = 0;
    return EnterResult::chatFull;
  }
  const bool created = recordMemberCount(chat) == 0;
  if (created) chat.startTime = timeOfDayText(door);
  copyMemberIdentity(chat.members[size_t(chat.memberCount)], ownEntry(door));
  ++chat.memberCount;
  if (writeChatRecord(door) != dosError::none) {
    closeChats(door);
    leaveRecordsUnused(door);
    releaseChannel(door, x.ownChannel);
    x.ownChannel = 0;
    fatalError(door, "Error writing " + exchangePath(door, chatsFileName));
  }
  closeChats(door);

  door.session.spyFileName =
      (door.config.spyDir.empty() ? door.session.homeDir : door.config.spyDir) + "CHAT_" +
      chatLetter(k) + ".TXT";

  if (created) {
    const NewChat decided = decideNewChat(door);
    writeNewChatFields(door, decided);
    chat.subject = decided.subject;
    chat.openFlag = decided.openFlag;
  }

  for (MemberEntry& m : chat.members) {
    m.readPosition = 0;
    m.readGeneration = 0;
    m.lastTextTick = 0;
    m.pollNow = false;
    m.notResponding = false;
    m.departed = false;
  }
  showLocal(door, "Joined chat " + chatLetter(k) + ", subject = " + chat.subject);
  chat.joinTime = timeOfDayText(door);
  pollEvents(door);
  return EnterResult::entered;
}

void departChat(Door& door) {
  ExchangeState& x = door.exchange;
  ChatState& chat = door.chat;
  if (x.ownChannel == 0 || x.departing) return;
  x.departing = true;
  door.session.inChat = false;
  const int k = x.currentChat;

  openChats(door, ExchangeShare::exclusive);
  if (readChatRecord(door) == dosError::none) {
    followChatSpyFlag(door);
    removeOwnEntry(door);
    if (chat.sysopRequest == 1) chat.sysopRequest = 0;
    if (recordMemberCount(chat) == 0) chat.openFlag = 1;
    checkExchange(door, writeChatRecord(door) == dosError::none, "Error writing", chatsFileName);
  } else {
    // Never rewrite a record that could not be read: the others' entries would go.
    writeLog(door, "Error reading " + exchangePath(door, chatsFileName));
  }
  closeChats(door);

  if (recordMemberCount(chat) > 0) {
    showStatus(door, "Notifying others of your departure");
    const int reason = int(door.session.exitReason);
    broadcastEvent(door, reason >= 13 && reason <= 15 ? uint8_t(reason) : event::left);
  }

  door.windows.chatScreenUp = false;
  lockChat(door, k);
  checkExchange(door, writeNotify(door, x.ownChannel, NotifyRecord{notifyNotInChat, 0}),
                "Error writing", notifyFileName);
  closeNotifyFile(door);
  unlockChat(door, k);
  closeChatText(door);

  releaseChannel(door, x.ownChannel);
  x.ownChannel = 0;
  x.departing = false;
}

}  // namespace gabbler
