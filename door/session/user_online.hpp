// Who is on the BBS's other lines: the user-online file the BBS keeps, one record per line.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// The three record layouts the door reads.
enum class UserOnLineLayout { remoteAccess1, remoteAccess2, superBbs };

constexpr int userOnLineRecordSize(UserOnLineLayout layout) {
  return layout == UserOnLineLayout::remoteAccess1   ? 104
         : layout == UserOnLineLayout::remoteAccess2 ? 214
                                                     : 76;
}

struct UserOnLine {
  bool present = false;
  bool endOfList = false;  // the line lies past the end of the file (or there is no file)
  std::string name;        // the handle instead when handles are on (Remote Access)
  std::string action;      // at most 35 characters
  bool doNotDisturb = false;
  bool hidden = false;
  int status = -1;         // the record's status byte
};

// The status text of a status byte, "" for values without one (and for 255, whose text
// lies in the record).
std::string userOnLineStatusText(UserOnLineLayout layout, int status);

// Decodes one record (exactly userOnLineRecordSize bytes; anything else is not present).
// The activity file and SBBSBUSY are not looked at here.
UserOnLine decodeUserOnLine(UserOnLineLayout layout, const std::string& record, bool useHandles);

// The layout and file of this installation; false for BBS types without a user list.
bool userOnLineSource(const Door& door, UserOnLineLayout& layout, std::string& path);

// Reads the record of line n (shared reading, one record) and applies every rule: the
// SuperBBS busy file, the activity-file override, the 35-character action.
UserOnLine readUserOnLine(Door& door, int line);

}  // namespace gabbler
