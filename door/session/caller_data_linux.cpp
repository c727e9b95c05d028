/*
 * Translates the two drop file layouts of Linux BBS packages into the fields that the other
 * readers fill. For DOOR32.SYS a parsed structure is applied; for DOOR.SYS, isStandardDoorSys must
 * accept the lines before readStandardDoorSys may index into them. Both hand back a name through
 * nameText for deriveName and set fullName themselves.
 */
#include "door/session/caller_data_linux.hpp"

#include "common/text.hpp"
#include "door/session/numbers.hpp"
#include "door/session/text_file.hpp"

namespace gabbler {

namespace {

// A telnet or serial connection with no speed would count as a local session.
constexpr int32_t connectionSpeed = 38400;

TerminalMode fromEmulation(int emulation) {
  switch (emulation) {
    case 0: return TerminalMode::ascii;
    case 2: return TerminalMode::avatar;
    default: return TerminalMode::ansi;  // ANSI, RIP (which speaks ANSI), the most there is
  }
}

}  // namespace

void applyDoor32Sys(Door& door, const Door32Sys& d, std::optional<std::string>& nameText) {
  SessionState& s = door.session;
  door.serial.door32CommType = d.commType;
  // Port and speed are both zeroed because either one at 0 marks a local session.
  if (d.commType == 0) {
    s.commPort = 0;
    s.commSpeed = 0;
  } else {
    // Any connection that is not local gets port 1, whatever its type, so that it is not taken for
    // a local one.
    s.commPort = 1;
    s.commSpeed = d.speed > 0 ? saturate<int32_t>(d.speed) : connectionSpeed;
    // A handle that is already set wins over the file's; a negative one in the file is ignored.
    if (d.commType == 2 && d.handle >= 0 && door.serial.socketHandle < 0)
      door.serial.socketHandle = int(d.handle);
  }
  s.commPortText = decimal(s.commPort);
  s.speedText = decimal(s.commSpeed);
  if (!d.realName.empty()) nameText = d.realName;
  s.fullName = d.realName.empty() ? d.alias : d.realName;
  // The alias serves as the name when the file has no real name and the caller passed none in.
  if (!nameText) nameText = d.alias;
  s.handle = d.alias;
  s.securityLevel = saturate<int32_t>(d.securityLevel);
  s.timeLeft = minutesToSeconds(decimal(d.minutesLeft));
  s.terminalMode = fromEmulation(d.emulation);
  if (d.node > 0) {
    s.lineNumber = int16_t(d.node);
    s.lineText = decimal(d.node);
  }
}

bool isStandardDoorSys(const std::vector<std::string>& lines) {
  if (lines.size() < 20) return false;
  const std::string first = upper(lines[0]);
  if (!startsWith(first, "COM") || first.size() < 4) return false;
  size_t i = 3;
  while (i < first.size() && first[i] >= '0' && first[i] <= '9') ++i;
  // At least one digit must follow "COM", then the end or a single closing colon. "COM1:" stops at
  // i = 4 with the colon last and passes; "COMET" stays at i = 3 and fails, as does "COM1 SMITH".
  return i > 3 && (i == first.size() || (first[i] == ':' && i + 1 == first.size()));
}

void readStandardDoorSys(SessionState& s, const std::vector<std::string>& lines,
                         std::optional<std::string>& nameText) {
  auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  // The substr needs a first line of three characters or more, which isStandardDoorSys has
  // established.
  s.commPort = number16(line(1).substr(3));  // "COM0:" is a local session
  s.commPortText = decimal(s.commPort);
  s.speedText = printableText(line(2).substr(0, line(2).find(' ')));
  s.commSpeed = number32(s.speedText);
  if (const int16_t node = number16(line(4)); node > 0) {
    s.lineNumber = node;
    s.lineText = decimal(node);
  }
  nameText = printableText(line(10));
  s.fullName = *nameText;
  s.city = printableText(line(11));
  s.securityLevel = number32(line(15));
  s.timeLeft = minutesToSeconds(line(19));
  // Anything but "GR", in either case, means ASCII.
  const std::string graphics = upper(line(20));
  s.terminalMode = graphics == "GR" ? TerminalMode::ansi : TerminalMode::ascii;
  if (const int16_t rows = number16(line(21)); rows > 0) s.userScreenLines = rows;
  // The later fields come in groups, each read when the file reaches the group's last line. A
  // truncated file leaves the counters of a missing group untouched.
  if (lines.size() >= 31) {
    s.uploadsCount = number32(line(28));
    s.downloadsCount = number32(line(29));
    s.kbToday = number32(line(30));
    const int32_t limit = number32(line(31));
    // A zero or negative limit in the file does not replace the one in the session.
    if (limit > 0) s.dailyKbLimit = limit;
  }
  if (lines.size() >= 36) s.handle = printableText(line(36));
  if (lines.size() >= 49) {
    s.uploadKb = number32(line(48));
    s.downloadKb = number32(line(49));
  }
  if (lines.size() >= 52) s.messagesPosted = number32(line(52));
}

}  // namespace gabbler
