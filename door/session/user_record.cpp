/*
 * Loads the caller's BBS record into the session at the start and patches the changed counters
 * back into the same file later. Constant layout tables say where each item lies, and offset -1
 * makes the size check, the reading and the writing all pass over an item. The read must come
 * first: it stores the path, a success flag and whether the record's times were used, and the
 * write-back rebuilds the same layout from these. The required size is checked against that layout
 * on both ways, because numbers are fetched without bounds checks of their own.
 */
#include "door/session/user_record.hpp"

#include <algorithm>
#include <vector>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/session/log.hpp"
#include "door/session/numbers.hpp"
#include "door/session/text_file.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

// The last value is the `pascal` flag: a length byte at `offset` with the characters after it, or
// a plain field that starts at `offset` itself.
constexpr RecordText pascalText(int offset, int width) { return {offset, width, true}; }
constexpr RecordText fixedText(int offset, int width) { return {offset, width, false}; }
constexpr RecordField word(int offset) { return {offset, 2}; }
constexpr RecordField byte(int offset) { return {offset, 1}; }
constexpr RecordField dword(int offset) { return {offset, 4}; }

// Remote Access up to 1.11; QuickBBS and SuperBBS share its user part without the handle,
// the page counter and the wants-chat byte.
const UserRecordLayout remoteAccess1{
    .name = "Remote Access 1.x",
    .callerName = pascalText(241, 35),
    .handle = pascalText(929, 35),
    .location = pascalText(277, 25),
    .flags = 361,
    .securityLevel = word(373),
    .speed = word(0),
    .comPort = {},
    .downloads = word(379),
    .downloadKb = word(383),
    .uploads = word(377),
    .uploadKb = word(381),
    .kbToday = word(385),
    .minutesUsed = word(387),
    .screenLines = word(389),
    .minutesLeft = word(435),
    .pagesMade = word(449),
    .messagesPosted = word(369),
    .wantsChat = byte(475),
    .ansi = {360, 8},
    .avatar = {392, 2},
};

// The wants-chat byte at 1317 is the last item needed, so a file must hold at least 1318 bytes to
// be accepted with this layout.
const UserRecordLayout remoteAccess2{
    .name = "Remote Access 2.x",
    .callerName = pascalText(241, 35),
    .handle = pascalText(507, 35),
    .location = pascalText(277, 25),
    .flags = 677,
    .securityLevel = word(691),
    .speed = word(0),
    .comPort = {},
    .downloads = word(705),
    .downloadKb = word(713),
    .uploads = word(701),
    .uploadKb = word(709),
    .kbToday = word(717),
    .minutesUsed = word(721),
    .screenLines = word(723),
    .minutesLeft = word(1293),
    .pagesMade = word(1303),
    .messagesPosted = word(689),
    .wantsChat = byte(1317),
    .ansi = {675, 8},
    .avatar = {676, 2},
};

// Works on a copy, so remoteAccess1 stays whole. Resetting the three items to offset -1 also
// lowers the required size from 930 to 437 bytes, the end of minutesLeft.
UserRecordLayout hudsonStyle(const char* name) {
  UserRecordLayout l = remoteAccess1;
  l.name = name;
  l.handle = {};
  l.pagesMade = {};
  l.wantsChat = {};
  return l;
}

const UserRecordLayout quickBbs = hudsonStyle("QuickBBS");
const UserRecordLayout superBbs = hudsonStyle("SuperBBS");

// The texts are NUL-ended fields here, and each counts with its full width in the required size.
// With downloads, pagesMade, minutesUsed and wantsChat absent, a write-back changes only
// downloadKb, kbToday, messagesPosted and minutesLeft.
const UserRecordLayout opus{
    .name = "Opus",
    .callerName = fixedText(0, 36),
    .handle = fixedText(104, 32),
    .location = fixedText(36, 36),
    .flags = -1,
    .securityLevel = byte(138),
    .speed = word(1024),
    .comPort = word(1026),
    .downloads = {},
    .downloadKb = dword(164),
    .uploads = {},
    .uploadKb = dword(160),
    .kbToday = word(168),
    .minutesUsed = {},
    .screenLines = byte(173),
    .minutesLeft = word(1030),
    .pagesMade = {},
    .messagesPosted = dword(394),
    .wantsChat = {},
    .ansi = {146, 32},
    .avatar = {147, 1},
};

// The whole record as read: every offset of a layout lies below this.
constexpr size_t recordReadLimit = 2048;

bool present(const RecordField& f) { return f.offset >= 0; }

// Neither the offset nor the image size is checked: the field must be present and the image must
// have passed requiredRecordSize, or this reads outside the buffer.
uint32_t getNumber(const std::string& image, const RecordField& f) {
  const auto* p = reinterpret_cast<const uint8_t*>(image.data()) + f.offset;
  switch (f.width) {
    case 1:
      return p[0];
    case 2:
      return getU16(p);
    default:
      return getU32(p);
  }
}

// A text item: a length byte and that many characters (never more than the field holds
// or the file has), or a NUL-ended fixed field.
std::string getRecordText(const std::string& image, const RecordText& t) {
  // Unlike getNumber this copes with a missing item or a short image, giving an empty text.
  if (t.offset < 0 || size_t(t.offset) >= image.size()) return {};
  size_t start = size_t(t.offset);
  size_t length;
  if (t.pascal) {
    length = std::min<size_t>(uint8_t(image[start]), size_t(t.width));
    ++start;
  } else {
    length = size_t(t.width);
  }
  // When the length byte is the last byte of the image, `start` equals its size, which substr
  // still accepts and answers with "". With 10 bytes left, a stored length of 20 gives 10
  // characters.
  std::string text = image.substr(start, std::min(length, image.size() - start));
  // Without a NUL, find gives npos and the full field is kept.
  if (!t.pascal) text = text.substr(0, text.find('\0'));
  return printableText(text);
}

// The lowest bit comes first, so 5 becomes "X-X-----".
std::string flagSet(uint8_t bits) {
  std::string s;
  for (int i = 0; i < 8; ++i) s += (bits >> i) & 1 ? 'X' : '-';
  return s;
}

}  // namespace

// Version 0 selects the 1.x layout and any other value the 2.x one. The pointers refer to
// constants of this file, so callers own nothing and must not free them.
const UserRecordLayout* userRecordLayout(int bbsType, int raVersion) {
  switch (BbsType(bbsType)) {
    case BbsType::remoteAccess:
      return raVersion == 0 ? &remoteAccess1 : &remoteAccess2;
    case BbsType::opus:
      return &opus;
    case BbsType::superBbs:
      return &superBbs;
    case BbsType::quickBbs:
      return &quickBbs;
    default:
      return nullptr;
  }
}

// Both minute items go together: the read derives the day's total from them, and the write-back
// works out the minutes used from that total.
UserRecordLayout sessionRecordLayout(const UserRecordLayout& layout, bool timeItems) {
  UserRecordLayout l = layout;
  if (!timeItems) {
    l.minutesUsed = {};
    l.minutesLeft = {};
  }
  return l;
}

// The result is the furthest end of any present item. For remoteAccess1 that is 930, just the
// handle's length byte at 929, although a full handle would run to byte 964.
int requiredRecordSize(const UserRecordLayout& l) {
  int size = 0;
  auto field = [&](const RecordField& f) {
    if (f.offset >= 0) size = std::max(size, f.offset + f.width);
  };
  // Of a length-prefixed text only the length byte must be there; its characters are
  // taken as far as the file has them.
  auto text = [&](const RecordText& t) {
    if (t.offset >= 0) size = std::max(size, t.offset + (t.pascal ? 1 : t.width));
  };
  auto flag = [&](const RecordFlag& f) {
    if (f.offset >= 0) size = std::max(size, f.offset + 1);
  };
  text(l.callerName);
  text(l.handle);
  text(l.location);
  if (l.flags >= 0) size = std::max(size, l.flags + 4);
  // Any number field added to UserRecordLayout belongs in this list as well; left out, it would be
  // read or written without its bytes being known to exist.
  for (const RecordField* f :
       {&l.securityLevel, &l.speed, &l.comPort, &l.downloads, &l.downloadKb, &l.uploads,
        &l.uploadKb, &l.kbToday, &l.minutesUsed, &l.screenLines, &l.minutesLeft, &l.pagesMade,
        &l.messagesPosted, &l.wantsChat})
    field(*f);
  flag(l.ansi);
  flag(l.avatar);
  return size;
}

// Opus numbers its files with two digits, so line "3" gives LASTUS03.DAT and "12" gives
// LASTUS12.DAT.
std::string userRecordName(int bbsType, const std::string& lineText) {
  switch (BbsType(bbsType)) {
    case BbsType::remoteAccess:
    case BbsType::superBbs:
    case BbsType::quickBbs:
      return "EXITINFO.BBS";
    case BbsType::opus:
      return "LASTUS" + (lineText.size() == 1 ? "0" + lineText : lineText) + ".DAT";
    default:
      return {};
  }
}

// A BBS type without a record or a missing file gives false, leaving the caller data untouched;
// once the file is found, failing to open or read it, or finding it too short, is fatal. bbsEnvDir
// is set before any of these tests, so it holds even when false is returned.
bool readBbsUserRecord(Door& door, std::string& nameText) {
  SessionState& s = door.session;
  const Configuration& c = door.config;
  const char* variable = isBbs(c, BbsType::remoteAccess) ? "RA"
                         : isBbs(c, BbsType::superBbs)   ? "SBBS"
                         : isBbs(c, BbsType::quickBbs)   ? "QBBS"
                                                         : nullptr;
  if (variable) {
    // Kept in its case: on Linux the BBS's directory is a case-sensitive path.
    std::string dir = trim(door.os.environment->get(variable).value_or(""));
    // File names are appended straight to this directory, so it must end in a slash; an empty one
    // stays empty rather than becoming the root.
    if (!dir.empty() && !endsWith(dir, "/")) dir += "/";
    s.bbsEnvDir = dir;
  }
  const UserRecordLayout* base = userRecordLayout(c.bbsType, c.raVersion);
  if (!base) return false;
  const std::string path = door.os.files->resolve(s.exitInfoDir + userRecordName(c.bbsType, s.lineText));
  if (!door.os.files->fileExists(path)) {
    printPlainLine(door, "! Unable to find " + path);
    return false;
  }
  // SuperBBS leaves the time to the command line when it gives one.
  const bool timeItems = !(isBbs(c, BbsType::superBbs) && s.timeLeft != -1);
  // Chosen before the size check, because dropping the minutes lowers what SuperBBS needs from 437
  // to 393 bytes.
  const UserRecordLayout l = sessionRecordLayout(*base, timeItems);
  printBulletLine(door, "Reading " + path);

  using namespace platform;
  Handle h = noHandle;
  // Denying writers keeps the BBS from changing the record halfway through the read.
  int err = door.os.files->open(path, Access::read, Share::denyWrite, openExisting, h);
  std::string image(recordReadLimit, '\0');
  size_t got = 0;
  if (!err) {
    err = door.os.files->read(h, 0, image.data(), image.size(), got);
    door.os.files->close(h);
  }
  if (err) fatalError(door, "Error " + decimal(err) + " opening " + path);
  // Cutting the buffer to what was really read keeps the padding zeros from passing as record data
  // in the length checks.
  image.resize(got);
  const int required = requiredRecordSize(l);
  // From here on getNumber and the flag bytes can be used for each item present in `l`.
  if (got < size_t(required))
    fatalError(door, path + " is too short for a " + l.name + " user record (" + decimal(int64_t(got)) +
                         " of " + decimal(required) + " bytes), check the BBS type in GBSETUP");

  s.callerDataFound = true;
  s.recordRead = true;
  s.userRecordPath = path;
  // Stored because it cannot be worked out again later: a SuperBBS record read with timeLeft at -1
  // sets timeLeft below, after which the same test would come out the other way.
  s.userRecordTimeItems = timeItems;

  nameText = getRecordText(image, l.callerName);
  if (l.handle.offset >= 0) s.handle = getRecordText(image, l.handle);
  s.city = getRecordText(image, l.location);
  if (l.flags >= 0)
    for (int set = 0; set < 4; ++set) s.userFlags[size_t(set)] = flagSet(uint8_t(image[size_t(l.flags + set)]));
  // Security level, speed, screen lines and the two terminal flags are read without a presence
  // test, as each layout above defines them. A new layout lacking one would need a test.
  s.securityLevel = saturate<int32_t>(getNumber(image, l.securityLevel));
  s.commSpeed = saturate<int32_t>(getNumber(image, l.speed));
  s.speedText = decimal(s.commSpeed);
  if (present(l.comPort)) {
    // The record counts ports from 0, so a stored 0 becomes port 1. The sum is made in 64 bits so
    // that it cannot wrap before it is narrowed.
    s.commPort = saturate<int16_t>(int64_t(getNumber(image, l.comPort)) + 1);
    s.commPortText = decimal(s.commPort);
  }
  // An item the layout lacks leaves the session's value as it was.
  auto counter = [&](const RecordField& f, int32_t& into) {
    if (present(f)) into = saturate<int32_t>(getNumber(image, f));
  };
  counter(l.downloads, s.downloadsCount);
  counter(l.downloadKb, s.downloadKb);
  counter(l.uploads, s.uploadsCount);
  counter(l.uploadKb, s.uploadKb);
  counter(l.kbToday, s.kbToday);
  counter(l.messagesPosted, s.messagesPosted);
  counter(l.minutesUsed, s.minutesUsedToday);
  counter(l.pagesMade, s.pagesMade);
  s.userScreenLines = saturate<int16_t>(getNumber(image, l.screenLines));
  // minutesUsedToday must already be loaded. With 20 minutes used and 47 left the total is 67 and
  // timeLeft is 47 * 60 + 30 = 2850 seconds; dividing by 60 at write-back gives 47 again.
  if (present(l.minutesLeft)) {
    const int32_t minutes = int32_t(getNumber(image, l.minutesLeft));
    s.minutesTotalToday = s.minutesUsedToday + minutes;
    s.timeLeft = minutes * 60 + 30;
  }
  if (uint8_t(image[size_t(l.ansi.offset)]) & l.ansi.mask) s.terminalMode = TerminalMode::ansi;
  // Tested after ANSI so that Avatar wins when both bits are set; with neither, terminalMode keeps
  // its value.
  if (uint8_t(image[size_t(l.avatar.offset)]) & l.avatar.mask) s.terminalMode = TerminalMode::avatar;
  s.fullName = nameText;
  return true;
}

// Failures here are reported and the function returns; none of them ends the door through
// fatalError.
void writeBackUserRecord(Door& door) {
  SessionState& s = door.session;
  if (!s.recordRead) return;
  const std::string& path = s.userRecordPath;
  if (!door.os.files->fileExists(path)) {
    if (s.localMode)
      printBulletLine(door, "Unable to pass user's changed data to the BBS");
    else
      writeLog(door, path + " not found, unable to pass user's changed data to the BBS");
    return;
  }
  const UserRecordLayout* base = userRecordLayout(door.config.bbsType, door.config.raVersion);
  if (!base) return;
  // Uses the stored choice, so times that were not taken from the record are not written into it
  // either.
  const UserRecordLayout l = sessionRecordLayout(*base, s.userRecordTimeItems);
  printBulletLine(door, "Rewriting " + path);

  using namespace platform;
  Handle h = noHandle;
  int err = door.os.files->open(path, Access::write, Share::denyAll, openExisting, h);
  if (err) {
    writeLog(door, "Error " + decimal(err) + " opening " + path +
                       ", unable to pass user's changed data to the BBS");
    return;
  }
  // The file may have been replaced since it was read; one too short now is left alone
  // rather than extended.
  if (door.os.files->size(h) < requiredRecordSize(l)) {
    door.os.files->close(h);
    writeLog(door, path + " is too short now, unable to pass user's changed data to the BBS");
    return;
  }

  // With a total of 67 and 1530 seconds left, 67 - 25 gives 42 minutes used. While the time is
  // frozen, the count keeps its present value.
  if (present(l.minutesUsed) && !s.timeFrozen)
    s.minutesUsedToday = s.minutesTotalToday - s.timeLeft / 60;

  struct Patch {
    RecordField field;
    int64_t value;
  };
  // Only these items go back. Uploads and uploadKb are read but not listed, so their bytes in the
  // file stay as they are.
  const std::vector<Patch> patches = {
      {l.wantsChat, door.paging.userPaged ? 1 : 0},
      {l.minutesLeft, s.timeLeft / 60},
      {l.pagesMade, s.pagesMade},
      {l.minutesUsed, s.minutesUsedToday},
      {l.downloads, s.downloadsCount},
      {l.downloadKb, s.downloadKb},
      {l.kbToday, s.kbToday},
      {l.messagesPosted, s.messagesPosted},
  };
  // The items are patched into the bytes they span and written back in one write, so a
  // write that fails leaves the record as the BBS wrote it, never half updated. The
  // deny-all open keeps the bytes between the items as they were read.
  int64_t first = -1, end = -1;
  // Finds the smallest range covering the present items. For remoteAccess1 it runs from
  // messagesPosted at 369 to the end of wantsChat at 476, 107 bytes in all.
  for (const Patch& p : patches) {
    if (!present(p.field)) continue;
    if (first < 0 || p.field.offset < first) first = p.field.offset;
    end = std::max<int64_t>(end, p.field.offset + p.field.width);
  }
  if (first >= 0) {
    std::vector<uint8_t> span(size_t(end - first), 0);
    size_t got = 0;
    err = door.os.files->read(h, first, span.data(), span.size(), got);
    // A short read counts as an error, since the unread zeros in the span would otherwise be
    // written over the record.
    if (!err && got != span.size()) err = dosError::readFault;
    // Copied before the first patch, to serve as the undo image if the write fails.
    const std::vector<uint8_t> asRead = span;
    for (const Patch& p : patches) {
      if (err || !present(p.field)) continue;
      // Record offsets become span offsets: minutesLeft at 435 in remoteAccess1 lies at 435 - 369
      // = 66.
      uint8_t* bytes = span.data() + (p.field.offset - first);
      switch (p.field.width) {
        case 1:
          bytes[0] = saturate<uint8_t>(p.value);
          break;
        case 2:
          putU16(bytes, saturate<uint16_t>(p.value));
          break;
        default:
          putU32(bytes, saturate<uint32_t>(p.value));
          break;
      }
    }
    if (!err) {
      err = door.os.files->write(h, first, span.data(), span.size());
      // A write that stopped part-way (a network disk gone) is undone as far as it goes.
      if (err) door.os.files->write(h, first, asRead.data(), asRead.size());
    }
    // The undo's own result is not kept, so the error logged is that of the first failure.
    if (err) writeLog(door, "Error " + decimal(err) + " writing " + path);
  }
  // Reached after success and after read or write errors alike, so the deny-all hold on the file
  // ends here.
  door.os.files->close(h);
}

}  // namespace gabbler
