// The BBS's own user record of the current call (EXITINFO.BBS, LASTUSnn.DAT): read at
// start-up, the changed counters written back at exit.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Where one item lies in a user record; offset -1 = the layout has no such item.
struct RecordField {
  int offset = -1;
  int width = 0;  // bytes of a number; characters of a text
};

struct RecordText {
  int offset = -1;
  int width = 0;        // most characters
  bool pascal = false;  // length byte first; otherwise a NUL-ended field of `width` bytes
};

struct RecordFlag {
  int offset = -1;
  uint8_t mask = 0;
};

struct UserRecordLayout {
  const char* name = "";  // for messages
  RecordText callerName, handle, location;
  int flags = -1;         // four bytes, one per flag set A to D, bit 0 first
  RecordField securityLevel, speed, comPort;
  RecordField downloads, downloadKb, uploads, uploadKb, kbToday;
  RecordField minutesUsed, screenLines, minutesLeft, pagesMade, messagesPosted, wantsChat;
  RecordFlag ansi, avatar;
};

// The layout of the configured BBS type and version; nullptr for types without a record.
const UserRecordLayout* userRecordLayout(int bbsType, int raVersion);
// The layout the session uses: without the minutes used and left when the record's time
// was not taken (SuperBBS with a time on the command line).
UserRecordLayout sessionRecordLayout(const UserRecordLayout& layout, bool timeItems);

// Bytes a file must hold before the door reads or writes any item of `layout`.
int requiredRecordSize(const UserRecordLayout& layout);

// The file name of the user record for `bbsType` ("" when the type has none).
std::string userRecordName(int bbsType, const std::string& lineText);

// Source 1 of the caller data. Gives true when a record was read; `nameText` gets the
// caller's name as stored. A record too short for its layout or one that cannot be read
// ends the door (fatalError).
bool readBbsUserRecord(Door& door, std::string& nameText);

// Writes the changed counters back into the record that was read, touching only the
// items of the layout; does nothing when no record was read.
void writeBackUserRecord(Door& door);

}  // namespace gabbler
