/*
 * Turns a BBS user record or drop file into the caller's session data: name, connection, speed,
 * time, terminal, level and download counters. readCallerData drives it: readDropFile picks one
 * source and hands its lines to the reader for that format, and the reader writes straight into
 * the shared SessionState. The name line travels apart in nameText, because deriveName decides
 * afterwards whether the handle or that line gives first and last name. Defaults for a local sysop
 * come after that, since they depend on the names still being empty, and the download limits are
 * read last.
 */
#include "door/session/caller_data.hpp"

#include <vector>

#include "common/text.hpp"
#include "door/download/limits.hpp"
#include "door/session/caller_data_linux.hpp"
#include "door/session/local_console.hpp"
#include "door/session/log.hpp"
#include "door/session/numbers.hpp"
#include "door/session/text_file.hpp"
#include "door/session/user_record.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

// The first `count` lines of a drop file, trimmed; fewer when the file is shorter.
std::vector<std::string> dropFileLines(Door& door, const std::string& path, size_t count) {
  std::vector<std::string> lines;
  forEachTextLine(door, path, [&](const std::string& line) {
    lines.push_back(trim(line));
    // The count is tested after the push, so a count of 0 would still store a line; the callers
    // pass 12, 22 or 52.
    return lines.size() < count;
  });
  return lines;
}

// COM port from the last character of a line ("COM2" gives 2).
void portFromLastCharacter(SessionState& s, const std::string& line) {
  if (line.empty()) return;
  // BBSes write "COM1:" as often as "COM1": the port is the last digit, whatever follows it.
  const size_t digit = line.find_last_of("0123456789");
  // "COM1:" has its last digit at index 3 and gives "1". Without a digit the last character itself
  // goes to number16.
  s.commPort = number16(line.substr(digit == std::string::npos ? line.size() - 1 : digit, 1));
  s.commPortText = decimal(s.commPort);
}

// Speed from the text before the first blank ("2400 BAUD,N,8,1" gives 2400).
void speedBeforeBlank(SessionState& s, const std::string& line) {
  // Without a blank, find gives npos and substr takes the whole line, so a bare "2400" works too.
  s.speedText = printableText(line.substr(0, line.find(' ')));
  s.commSpeed = number32(s.speedText);
}

void terminalFromNumber(SessionState& s, const std::string& line) {
  // A number other than 1 or 2 leaves the terminal mode as it was.
  const int64_t mode = numberPrefix(line);
  if (mode == 1 || mode == 2) s.terminalMode = TerminalMode(mode);
}

// DORINFO1.DEF line 10 as today's packages write it: 1 and 2 are both ANSI (2 = colour).
void terminalFromDorinfoAnsi(SessionState& s, const std::string& line) {
  const int64_t mode = numberPrefix(line);
  if (mode == 1 || mode == 2) s.terminalMode = TerminalMode::ansi;
}


void readGabblerDef(SessionState& s, const std::vector<std::string>& lines,
                    std::optional<std::string>& nameText) {
  // Line numbers count from 1 as in the file's layout. A missing line gives a null pointer, so a
  // short file leaves the remaining fields at the values they had.
  auto line = [&](size_t n) -> const std::string* { return n <= lines.size() ? &lines[n - 1] : nullptr; };
  if (auto l = line(1)) nameText = printableText(*l);
  if (auto l = line(2)) s.city = printableText(*l);
  if (auto l = line(3)) {
    s.lineText = *l;
    s.lineNumber = number16(*l);
  }
  // The text comparison skips an empty line and one such as "-1", since '-' sorts before '0'; the
  // port then keeps its earlier value.
  if (auto l = line(4); l && *l >= "0") {
    s.commPort = number16(*l);
    s.commPortText = decimal(s.commPort);
  }
  if (auto l = line(5)) {
    s.speedText = printableText(*l);
    s.commSpeed = number32(*l);
  }
  if (auto l = line(6)) s.userScreenLines = number16(*l);
  if (auto l = line(7)) s.timeLeft = minutesToSeconds(*l);
  if (auto l = line(8)) s.securityLevel = number32(*l);
  if (auto l = line(9); l && upper(*l) == "ON") s.terminalMode = TerminalMode::ansi;
  if (auto l = line(10); l && upper(*l) == "ON") s.terminalMode = TerminalMode::avatar;
  int32_t* counters[] = {&s.dailyKbLimit, &s.kbToday, &s.uploadKb, &s.uploadsCount,
                         &s.downloadKb, &s.downloadsCount, &s.kbRatio, &s.fileRatio};
  for (size_t i = 0; i < 8; ++i)
    if (auto l = line(11 + i)) *counters[i] = number32(*l);
  for (size_t set = 0; set < 4; ++set)
    if (auto l = line(19 + set)) s.userFlags[set] = cut(printableText(*l), 8);
}

void readDorinfo(SessionState& s, const std::vector<std::string>& lines) {
  auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  if (lines.size() >= 2) s.handle = printableText(trim(line(2) + " " + line(3)));
  if (lines.size() >= 4) portFromLastCharacter(s, line(4));
  if (lines.size() >= 5) speedBeforeBlank(s, line(5));
  if (lines.size() >= 7) s.firstName = printableText(line(7));
  if (lines.size() >= 8) s.lastName = printableText(line(8));
  // Packages that keep one user name write it as first and as last name: it is one name.
  if (!s.firstName.empty() && upper(s.firstName) == upper(s.lastName)) {
    // The copy is needed because firstName is overwritten before the last name is cut out of the
    // same text. "Jane Doe" in both lines becomes "Jane" and "Doe"; "Jane" in both becomes "Jane"
    // with an empty last name.
    const std::string name = s.firstName;
    const size_t blank = name.find(' ');
    s.firstName = name.substr(0, blank);
    s.lastName = blank == std::string::npos ? "" : trim(name.substr(blank + 1));
  }
  if (lines.size() >= 9) s.city = printableText(line(9));
  if (lines.size() >= 10) {
    if (s.dorinfoTwoIsAnsi)
      terminalFromDorinfoAnsi(s, line(10));
    else
      terminalFromNumber(s, line(10));
  }
  if (lines.size() >= 11) s.securityLevel = number32(line(11));
  if (lines.size() >= 12) s.timeLeft = minutesToSeconds(line(12));
  // Built after the split above, so a name that the package wrote twice appears once here. This
  // reader leaves nameText alone, and deriveName then keeps these first and last names unless the
  // handle is used.
  s.fullName = s.lastName.empty() ? s.firstName : s.firstName + " " + s.lastName;
}

void readDoorSys(SessionState& s, const std::vector<std::string>& lines,
                 std::optional<std::string>& nameText) {
  auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  if (lines.size() >= 1) nameText = printableText(line(1));
  if (lines.size() >= 2) portFromLastCharacter(s, line(2));
  if (lines.size() >= 3) speedBeforeBlank(s, line(3));
  if (lines.size() >= 4) s.timeLeft = minutesToSeconds(line(4));
  if (lines.size() >= 5) terminalFromNumber(s, line(5));
}

void readDoor32File(Door& door, const std::string& path, std::optional<std::string>& nameText) {
  // The size is checked before the read, so an oversized file is refused without being loaded into
  // memory.
  if (door.os.files->fileSize(path) > int64_t(door32MaxFile))
    fatalError(door, path + " is too large for a DOOR32.SYS");
  std::string content;
  if (readWholeFile(*door.os.files, path, content) != 0)
    fatalError(door, "Unable to read " + path);
  std::string error;
  const std::optional<Door32Sys> parsed = parseDoor32Sys(content, error);
  // The dereference in the next statement relies on fatalError not returning.
  if (!parsed) fatalError(door, error);
  applyDoor32Sys(door, *parsed, nameText);
}

}  // namespace

bool readDropFile(Door& door, std::optional<std::string>& nameText) {
  SessionState& s = door.session;
  enum Kind { gabbler, dorinfo, doorSys, door32 };
  struct Source {
    Kind kind;
    const std::string* path;
    size_t lines;
  };
  // DOOR32.SYS comes first when the sysop chose it ("/9"); otherwise it is read when it is
  // the only drop file there.
  const Source door32Source{door32, &s.dropFileDoor32, 0};
  // The order here is the priority, and the number is how many lines the format's reader can use.
  // DOOR32.SYS has 0 because readDoor32File reads the whole content instead.
  std::vector<Source> sources = {{gabbler, &s.dropFileGabbler, 22},
                                 {dorinfo, &s.dropFileDorinfo, 12},
                                 {doorSys, &s.dropFileDoorSys, 52}};
  sources.insert(s.door32Chosen ? sources.begin() : sources.end(), door32Source);
  for (const auto& source : sources) {
    const std::string path = door.os.files->resolve(*source.path);
    // A missing or empty file falls through to the next format. The first one with content ends
    // the search, even when its lines turn out to say little.
    if (door.os.files->fileSize(path) <= 0) continue;
    s.callerDataFound = true;
    printBulletLine(door, "Reading " + path);
    if (source.kind == door32) {
      readDoor32File(door, path, nameText);
      // The speed tested here was just set from this file: connection type 0 gives 0, so a local
      // session's file stays, while a remote one is removed after parsing.
      if (s.commSpeed > 0) door.os.files->remove(path);
      return true;
    }
    const std::vector<std::string> lines = dropFileLines(door, path, source.lines);
    switch (source.kind) {
      // Handled before the switch; the case is listed so that the switch names all the kinds.
      case door32: break;
      case gabbler:
        readGabblerDef(s, lines, nameText);
        if (nameText) s.fullName = *nameText;
        break;
      case dorinfo:
        readDorinfo(s, lines);
        break;
      case doorSys:
        // Two layouts share the name DOOR.SYS and are told apart by their content. The standard
        // reader sets fullName itself, which is why this branch leaves before the assignment
        // below.
        if (isStandardDoorSys(lines)) {
          readStandardDoorSys(s, lines, nameText);
          break;
        }
        readDoorSys(s, lines, nameText);
        if (nameText) s.fullName = *nameText;
        break;
    }
    // A remote caller's drop file goes, so that a later run cannot pick up a stale one.
    if (s.commSpeed > 0) door.os.files->remove(path);
    return true;
  }
  return false;
}

// With neither a usable handle nor a name text, the first and last name already in the session
// stay, apart from trimming and the capital letter. That is how the names from DORINFO1.DEF get
// through.
void deriveName(Door& door, const std::optional<std::string>& nameText) {
  SessionState& s = door.session;
  s.handle = trim(s.handle);
  auto split = [&](const std::string& text, char at) {
    // Without the separator the whole text becomes the first name and the last name is cleared, so
    // nothing of an earlier name remains.
    const size_t pos = text.find(at);
    s.firstName = text.substr(0, pos);
    s.lastName = pos == std::string::npos ? "" : text.substr(pos + 1);
  };
  const bool handles = door.config.useHandles == 1 || s.useHandlesSwitch;
  if (!s.handle.empty() && handles) {
    split(s.handle, ' ');
  } else if (nameText) {
    // "Jane Mary Doe" gives "Jane" and "Mary Doe", and "Jane_Doe" gives "Jane" and "Doe". A blank
    // takes precedence, so "Jane Van_Dam" keeps its underscore.
    split(*nameText, nameText->find(' ') != std::string::npos ? ' ' : '_');
  }
  // Just the first character is raised; the empty test protects the index.
  if (!s.lastName.empty()) s.lastName[0] = upper(s.lastName.substr(0, 1))[0];
  s.firstName = trim(s.firstName);
  s.lastName = trim(s.lastName);
}

void readCallerData(Door& door) {
  SessionState& s = door.session;
  std::optional<std::string> nameText;
  std::string recordName;
  // A user record that was read suppresses the drop files altogether; they are neither parsed nor
  // removed in that case.
  if (readBbsUserRecord(door, recordName))
    nameText = recordName;
  else if (!readDropFile(door, nameText))
    printBulletLine(door, "No Userdatafile (gabbler1.def, dorinfo1.def...) found");
  deriveName(door, nameText);
  // The sysop's "/G" with GFORCE: the terminal he knows his callers have.
  if (s.terminalForced && s.terminalSwitch >= 0) s.terminalMode = TerminalMode(s.terminalSwitch);

  // The sysop at his own console, with nothing to tell who he is. Without his word for it
  // the door may be a BBS's caller on a misread drop file: no sysop level for him.
  const bool local = s.commPort == 0 || s.commSpeed == 0;
  // Must follow deriveName, which may still fill the names from the handle or the name text.
  const bool nameless = s.firstName.empty() && s.lastName.empty();
  // The names stay empty on this path, and checkStartup ends the door with "Username is undefined"
  // if they still are when it runs.
  if (local && nameless && !sysopOptedIn(door))
    printBulletLine(door, "Local session without caller data: set GABBLER_SYSOP_CONSOLE=1 at the console");
  if (local && nameless && sysopOptedIn(door)) {
    s.firstName = "The";
    s.lastName = "Sysop";
    s.city = "Local Terminal";
    s.securityLevel = door.config.sysopLevel;
    // In seconds, so two hours.
    s.timeLeft = 7200;
    door.settings.useKbRatio = false;
    door.settings.useFileRatio = false;
    s.dailyKbLimit = -1;
  }
  // Comes after the name, the security level and the local defaults are settled.
  if (door.settings.downloadAllowed) readDownloadLimits(door);
}

}  // namespace gabbler
