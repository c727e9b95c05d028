/*
 * Turns the command tail into session state in two ways: bare words such as FHOT or SOCKET= are
 * searched for in the whole text, while slash switches are cut out one by one and handed to a
 * dispatcher. Both work on an upper-case copy padded with blanks, and the unpadded case of the
 * original is kept beside it for file and directory arguments. Numbers, names and flags land in
 * the session, connection words in the serial state, and the inactivity switch in the effective
 * settings. The screen width is read separately, from the text alone, so it needs no session.
 */
#include "door/session/command_line.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/session/log.hpp"
#include "door/session/numbers.hpp"
#include "platform/environment.hpp"

namespace gabbler {

namespace {

// One switch and its argument; `original` is the argument in the case it was given.
void applySwitch(Door& door, const std::string& name, const std::string& argument,
                 const std::string& original) {
  SessionState& s = door.session;
  // An empty argument leaves both the path and its flag as they were, so a bare "/4" does not wipe
  // a path set earlier.
  auto path = [&](std::string& into, bool& given) {
    if (original.empty()) return;
    into = original;
    given = true;
  };
  bool unused = false;
  if (name == "/N") {
    s.lineNumber = number16(argument);
    // The text keeps the argument's own form, so "/N02" leaves "02" here, whereas port and speed
    // get their text back from the parsed number.
    s.lineText = argument;
  } else if (name == "/F") {
    s.firstName = argument;
  } else if (name == "/L") {
    s.lastName = argument;
  } else if (name == "/T") {
    s.timeLeft = minutesToSeconds(argument);
  } else if (name == "/S") {
    s.userScreenLines = number16(argument);
  } else if (name == "/P") {
    s.commPort = number16(argument);
    s.commPortText = decimal(s.commPort);
  } else if (name == "/R") {
    s.commSpeed = number32(argument);
    s.speedText = decimal(s.commSpeed);
  } else if (name == "/C") {
    s.securityLevel = number32(argument);
  } else if (name == "/G") {
    // Only the modes a caller's terminal can have; anything else leaves the mode alone.
    const int64_t mode = numberPrefix(argument);
    // The range is tested before the cast, so no value outside 0 to 2 becomes a TerminalMode;
    // "/G5" changes neither field.
    if (mode >= 0 && mode <= 2) {
      s.terminalMode = TerminalMode(mode);
      s.terminalSwitch = int(mode);
    }
  } else if (name == "/Y") {
    s.sysopChatStart = true;
  } else if (name == "/O") {
    s.viewAtStart = true;
  } else if (name == "/H") {
    s.useHandlesSwitch = true;
  } else if (name == "/Z") {
    s.sysopChatStart = true;
    s.pageAtStart = true;
  } else if (name == "/1") {
    path(s.dropFileGabbler, unused);
  } else if (name == "/2") {
    path(s.dropFileDorinfo, unused);
  } else if (name == "/3") {
    path(s.dropFileDoorSys, unused);
  } else if (name == "/9") {
    path(s.dropFileDoor32, s.door32Chosen);
  } else if (name == "/4") {
    path(s.spyListFile, s.spyListGiven);
  } else if (name == "/5") {
    path(s.noPageFile, s.noPageGiven);
  } else if (name == "/6") {
    path(s.page24File, s.page24Given);
  } else if (name == "/8") {
    path(s.noChatFile, s.noChatGiven);
  } else if (name == "/7") {
    // The directory is stored with a closing slash: "/7/bbs/node1" gives "/bbs/node1/".
    s.exitInfoDir = endsWith(original, "/") ? original : original + "/";
  } else if (name == "/#" || name == "/%") {
    // The argument is upper case here, so a chat letter becomes its number by subtracting 64: "A"
    // (65) gives 1, "T" (84) gives 20.
    if (!argument.empty()) s.directChat = int16_t(static_cast<unsigned char>(argument[0]) - 64);
    if (name == "/%") s.directChatSoft = true;
  } else if (name == "/.") {
    // This writes over the value taken from the configuration, so the settings must be filled
    // before the command line is parsed, or the timeout would come back.
    door.settings.inactivityTimeout = -1;
    s.inactivitySwitchOff = true;
    printBulletLine(door, "Inactivity timeout disabled");
  } else if (name == "/(") {
    s.timeFrozen = true;
    printBulletLine(door, "Time frozen while in Gabbler");
  } else if (name == "/)") {
    s.downloadsOff = true;
    printBulletLine(door, "Downloading disabled");
  } else if (name == "/?") {
    s.reasonAsked = true;
  } else if (name == "/-") {
    s.asciiPromptOff = true;
  } else if (name == "/=") {
    s.pageShellOff = true;
  }
}

// The words of a Linux BBS's connection and terminal, found like FHOT in any case.
void parseLinuxWords(Door& door, const std::string& text) {
  auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
  // Gives the number directly after the word, or -1 when the word is missing or its value is not
  // all digits; "SOCKET=12X" gives -1. Zero cannot mean "missing", because 0 is an accepted socket
  // handle.
  auto value = [&](const char* word) -> int64_t {
    const size_t at = text.find(word);
    if (at == std::string::npos) return -1;
    const size_t start = at + std::string(word).size();
    const size_t end = text.find(' ', start);
    const std::string digits = text.substr(start, end == std::string::npos ? end : end - start);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    // Ten digits always fit in 64 bits, so a very long value cannot overflow.
    return numberPrefix(digits.substr(0, 10));
  };
  SerialState& serial = door.serial;
  if (const int64_t handle = value(" SOCKET="); handle >= 0 && handle <= 65535)
    serial.socketHandle = int(handle);
  if (const int64_t port = value(" CONNECT="); port > 0 && port <= 65535)
    serial.connectPort = int(port);
  // Must be set before the next line, which lets NOTELNET win when both words are given. The
  // leading blank keeps " TELNET" from being found inside "NOTELNET".
  serial.telnetOff = has(" NOTELNET");
  serial.telnet = has(" TELNET") && !serial.telnetOff;  // a telnet stream on standard input
  // The caller's terminal, as the BBS knows it; never the door's own locale, which is the
  // sysop's machine.
  serial.utf8 = door.os.environment->get("GABBLER_UTF8").value_or("") == "1" || has(" UTF8");
  door.session.dorinfoTwoIsAnsi = has(" DORINFO2ANSI");
  door.session.terminalForced = has(" GFORCE");
}

}  // namespace

void parseCommandLine(Door& door, const std::string& commandTail) {
  SessionState& s = door.session;
  // Upper-casing keeps every position, so the original text can be cut at the same places.
  const std::string original = " " + commandTail + " ";
  const std::string text = upper(original);
  s.leaveFossilHot = text.find(" FHOT") != std::string::npos;
  s.sendXon = text.find(" SXON") != std::string::npos;
  s.receiveXon = text.find(" RXON") != std::string::npos;
  s.ctsRts = text.find(" CTS") != std::string::npos;
  parseLinuxWords(door, text);

  size_t pos = 0;
  // For "/N2 /FJAN" the first slash is at 1 and the blank at 4, giving name "/N" and argument "2";
  // the search goes on from 4. An argument runs to the next blank, so slashes inside a path belong
  // to it and start no new switch.
  while (true) {
    const size_t slash = text.find('/', pos);
    if (slash == std::string::npos) break;
    size_t end = text.find(' ', slash);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(slash, 2);
    // A lone "/" ends before its second character; the limit keeps the start from passing the end,
    // which would make the unsigned length wrap.
    const size_t argumentStart = std::min(slash + 2, end);
    const std::string argument = trim(text.substr(argumentStart, end - argumentStart));
    const std::string given = trim(original.substr(argumentStart, end - argumentStart));
    const bool keepsCase = name.size() == 2 && name[1] >= '1' && name[1] <= '9';
    applySwitch(door, name, argument, keepsCase ? given : argument);
    pos = end;
  }
}

int commandLineWidth(const std::string& commandTail) {
  const std::string text = upper(commandTail);
  const size_t at = text.find("/W");
  if (at == std::string::npos) return 80;
  const size_t start = at + 2;
  // Here a slash ends the number as well as a blank, so "/W132/N2" still gives 132.
  const size_t end = text.find_first_of(" /", start);
  const int64_t width = numberPrefix(text.substr(start, end == std::string::npos ? end : end - start));
  // Zero or less falls back to 80 and large widths stop at 1000: "/W0" gives 80, "/W5000" gives
  // 1000.
  return width > 0 ? int(std::min<int64_t>(width, 1000)) : 80;
}

}  // namespace gabbler
