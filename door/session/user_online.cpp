// The user-online file of Remote Access (USERON.BBS, two record sizes) and SuperBBS
// (SUSERON.BBS). The BBS rewrites it from every line at any time, so each record is read
// on its own under a shared open and checked before anything of it is believed.
#include "door/session/user_online.hpp"

#include <array>

#include "common/text.hpp"
#include "door/session/text_file.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

// A name or handle length byte above these bounds makes decodeUserOnLine reject the whole record,
// and so does a city length above maxCityLength. maxStatusText only clamps the record's own text,
// and maxAction is the final cut in readUserOnLine.
constexpr size_t maxNameLength = 35;
constexpr size_t maxHandleLength = 35;
constexpr int maxCityLength = 25;
constexpr size_t maxStatusText = 10;
constexpr size_t maxAction = 35;
constexpr int ownStatus = 255;  // Remote Access 2: the record carries its own text

// Indexed directly by the status byte, so the order is part of the file format: status 3 gives
// "Door/External Utility" here, while the SuperBBS table has that text at 6.
const std::array<const char*, 8> remoteAccessTexts = {
    "Browsing through menus", "Uploading/Downloading",   "Reading/Posting messages",
    "Door/External Utility",  "Chatting with Sysop",     "Answering Questionnaire",
    "RealTimeConference",     "New user logon"};

const std::array<const char*, 11> superBbsTexts = {
    "Browsing through menus", "Downloading",      "Uploading",
    "Reading Messages",       "Posting Messages", "chatting with Sysop",
    "Door/External Utility",  "Logging on",       "Using QWK system",
    "Browsing FileList",      "NodeChat"};

// Must stay spelled exactly as in both tables, because readUserOnLine compares the finished action
// with it to decide whether the activity file may replace it.
const char* const doorStatusText = "Door/External Utility";

// The cast keeps bytes from 128 up positive where char is signed. There is no bounds check, so the
// record's size must have been checked first.
int byteAt(const std::string& record, size_t offset) {
  return static_cast<unsigned char>(record[offset]);
}

// A length-prefixed text of at most `width` characters; control codes become blanks since
// the text goes to callers' terminals.
std::string lengthText(const std::string& record, size_t offset, size_t width) {
  // Clamping keeps a wild length byte inside its field: 200 at offset 103 with width 10 still
  // takes only bytes 104 to 113.
  const size_t length = std::min<size_t>(size_t(byteAt(record, offset)), width);
  return printableText(record.substr(offset + 1, length));
}

// Where each field lies in a layout.
struct Fields {
  size_t cityLength;
  size_t status;
  size_t doNotDisturb;
  int doNotDisturbBits;  // 0: the whole byte counts
  size_t hidden;
  int hiddenBit;
};

// Two layouts pack both flags into one byte, so the masks matter: in remoteAccess2 a byte 102 of 9
// means do-not-disturb (8) and hidden (1) together.
Fields fieldsOf(UserOnLineLayout layout) {
  switch (layout) {
    case UserOnLineLayout::remoteAccess1: return {75, 102, 101, 0, 103, 1};
    case UserOnLineLayout::remoteAccess2: return {75, 101, 102, 8, 102, 1};
    case UserOnLineLayout::superBbs: return {40, 37, 36, 2, 36, 8};
  }
  return {75, 102, 101, 0, 103, 1};
}

// The first line of a text file, "" when it has none.
std::string firstLine(Door& door, const std::string& path) {
  // Returning false from the callback ends the scan after the first line; a file without lines
  // leaves the text empty.
  std::string line;
  forEachTextLine(door, path, [&](const std::string& text) {
    line = text;
    return false;
  });
  return line;
}

}  // namespace

// The negative test comes before the cast to size_t, which would turn -1, the default of
// UserOnLine::status, into a huge index. Values past a table give "", such as 8 for Remote Access
// or 11 for SuperBBS.
std::string userOnLineStatusText(UserOnLineLayout layout, int status) {
  if (status < 0) return "";
  if (layout == UserOnLineLayout::superBbs)
    return size_t(status) < superBbsTexts.size() ? superBbsTexts[size_t(status)] : "";
  return size_t(status) < remoteAccessTexts.size() ? remoteAccessTexts[size_t(status)] : "";
}

UserOnLine decodeUserOnLine(UserOnLineLayout layout, const std::string& record, bool useHandles) {
  UserOnLine u;
  // This exact size test is what makes each fixed offset below valid for the chosen layout.
  if (record.size() != size_t(userOnLineRecordSize(layout))) return u;
  const bool remoteAccess = layout != UserOnLineLayout::superBbs;
  const Fields f = fieldsOf(layout);
  const size_t nameLength = size_t(byteAt(record, 0));
  // A zero length means nobody is recorded on the line. This and the next tests also drop records
  // whose length bytes cannot be right, leaving `present` false.
  if (nameLength < 1 || nameLength > maxNameLength) return u;
  if (byteAt(record, f.cityLength) > maxCityLength) return u;
  if (remoteAccess) {
    if (size_t(byteAt(record, 36)) > maxHandleLength) return u;
    if (byteAt(record, 72) == 0) return u;
  }
  u.present = true;
  u.name = lengthText(record, 0, maxNameLength);
  if (remoteAccess && useHandles) u.name = lengthText(record, 36, maxHandleLength);
  const int dnd = byteAt(record, f.doNotDisturb);
  u.doNotDisturb = f.doNotDisturbBits == 0 ? dnd != 0 : (dnd & f.doNotDisturbBits) != 0;
  u.hidden = (byteAt(record, f.hidden) & f.hiddenBit) != 0;
  u.status = byteAt(record, f.status);
  // Only remoteAccess2 carries its own text for status 255; in the other layouts 255 lies past the
  // table and gives "".
  if (layout == UserOnLineLayout::remoteAccess2 && u.status == ownStatus)
    u.action = lengthText(record, 103, maxStatusText);
  else
    u.action = userOnLineStatusText(layout, u.status);
  return u;
}

// On false, `layout` and `path` are left unset. The Remote Access path builds on bbsEnvDir, which
// readBbsUserRecord fills from the environment.
bool userOnLineSource(const Door& door, UserOnLineLayout& layout, std::string& path) {
  if (isBbs(door.config, BbsType::remoteAccess)) {
    layout = door.config.raVersion == 0 ? UserOnLineLayout::remoteAccess1
                                        : UserOnLineLayout::remoteAccess2;
    path = door.session.bbsEnvDir + "USERON.BBS";
    return true;
  }
  if (isBbs(door.config, BbsType::superBbs)) {
    layout = UserOnLineLayout::superBbs;
    path = door.config.semaphoreDir + "SUSERON.BBS";
    return true;
  }
  return false;
}

// The result separates two kinds of nothing: endOfList tells a caller walking the lines to stop,
// while a record that is merely not present says nothing about the lines after it.
UserOnLine readUserOnLine(Door& door, int line) {
  using namespace platform;
  UserOnLine u;
  UserOnLineLayout layout;
  std::string path;
  if (!userOnLineSource(door, layout, path)) {
    u.endOfList = true;
    return u;
  }
  if (line < 1) return u;
  Files& files = *door.os.files;
  Handle h = noHandle;
  if (files.open(files.resolve(path), Access::read, Share::denyNone, openExisting, h) != 0) {
    u.endOfList = true;
    return u;
  }
  const int64_t recordSize = userOnLineRecordSize(layout);
  const int64_t offset = int64_t(line - 1) * recordSize;
  const int64_t fileSize = files.size(h);
  if (fileSize < 0 || offset >= fileSize) {
    files.close(h);
    u.endOfList = true;
    return u;
  }
  std::string record(size_t(recordSize), '\0');
  size_t got = 0;
  const int err = files.read(h, offset, record.data(), record.size(), got);
  files.close(h);
  if (err != 0 || got != record.size()) return u;  // busy, or cut off mid-record

  u = decodeUserOnLine(layout, record, door.config.useHandles != 0 || door.session.useHandlesSwitch);
  if (!u.present) return u;
  // A SuperBBS record counts only while SBBSBUSY.n exists for its line; otherwise the decoded data
  // is thrown away for an empty result.
  if (layout == UserOnLineLayout::superBbs &&
      !files.fileExists(files.resolve(door.config.semaphoreDir + "SBBSBUSY." + decimal(line)))) {
    return UserOnLine{};
  }
  // The activity file is passed over when the status is 255. Otherwise it wins only if the action
  // is the general door text or the file holds the configured userDoesText, so a more specific
  // action from the BBS survives.
  if (!door.session.userDoesPrefix.empty() && u.status != ownStatus) {
    const std::string activity = files.resolve(door.session.userDoesPrefix + decimal(line));
    if (files.fileExists(activity)) {
      const std::string doing = printableText(firstLine(door, activity));
      if (u.action == doorStatusText || doing == door.config.userDoesText) u.action = doing;
    }
  }
  // Needed last, since a line taken from the activity file can have any length.
  u.action = cut(u.action, maxAction);
  return u;
}

}  // namespace gabbler
