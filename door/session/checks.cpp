/*
 * Brings the collected session data and configuration into a state the door can run with, or ends
 * it with a fatal message. checkStartup runs the steps in a fixed order: the line number first,
 * because the log name contains it, then the port, because local mode replaces speed, screen size
 * and terminal. Names, files and directories follow. A missing download file is milder than the
 * rest: it switches downloads off and is logged.
 */
#include "door/session/checks.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/screen/terminal.hpp"
#include "door/serial/line.hpp"
#include "door/download/transfer.hpp"
#include "door/session/local_console.hpp"
#include "door/session/log.hpp"
#include "door/session/numbers.hpp"
#include "door/session/sysop_console.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

constexpr int32_t maxTimeLeft = 599940;  // 9999 minutes

// Empty text counts as not numeric, so checkLineNumber replaces it as well.
bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkLineNumber(Door& door) {
  SessionState& s = door.session;
  // Afterwards the number is 1 to 254, or 0 when neither the session nor TCNODE gave one in that
  // range.
  if (s.lineNumber < 1 || s.lineNumber > 254) {
    if (auto value = door.os.environment->get("TCNODE")) {
      s.lineText = trim(*value);
      s.lineNumber = number16(s.lineText);
    }
  }
  if (s.lineNumber < 1 || s.lineNumber > 254) {
    s.lineNumber = 0;
    s.lineText = "0";
  }
  // The line's text names files (NODE<line>.RA, RAXIT<line>.*, the log): anything but
  // digits ("2/../x" from a drop file) is replaced by the number itself.
  if (!allDigits(s.lineText)) s.lineText = decimal(s.lineNumber);
}

void checkPort(Door& door) {
  SessionState& s = door.session;
  if (s.commPort > 8 || s.commPort < 0) {
    if (auto value = door.os.environment->get("DSZPORT")) {
      s.commPortText = trim(*value);
      s.commPort = number16(s.commPortText);
    }
  }
  // One zero is enough: port 1 with speed 0 is local too. The flag is set before the line is
  // opened and the console taken, and is read again after both.
  s.localMode = s.commPort == 0 || s.commSpeed == 0;
  openComm(door);
  takeLocalConsole(door);
  if (s.localMode) {
    s.commPortText = "0";
    s.speedText = "0";
    s.commPort = 0;
    // One row less than the local screen, so 25 rows give 24. This replaces whatever the drop file
    // said, and the 12-line minimum in checkStartup then means a console of at least 13 rows.
    s.userScreenLines = s.localRows - 1;
    s.terminalMode = TerminalMode::localConsole;
  }
  announceTerminalMode(door);
}

// A download check only switches downloads off, with a log line (shown while the local
// screen shows the console).
void checkDownloadFile(Door& door, const std::string& path, const std::string& message) {
  // Once downloads are off, the file is not looked for and nothing more is logged, so the first
  // missing file is the one reported.
  if (door.settings.downloadAllowed && !door.os.files->fileExists(door.os.files->resolve(path))) {
    door.settings.downloadAllowed = false;
    writeLog(door, message);
  }
}

}  // namespace

// "Jan" and "van Dam" give "JAN_VAN_DAM". An empty last name adds no trailing underscore.
std::string makeUserToken(const std::string& firstName, const std::string& lastName) {
  return upper(replaceAll(lastName.empty() ? firstName : firstName + "_" + lastName, " ", "_"));
}

void checkStartup(Door& door) {
  SessionState& s = door.session;
  Configuration& c = door.config;
  if (s.timeLeft > maxTimeLeft) s.timeLeft = maxTimeLeft;
  // The default name gets the home directory in front; a name that was given is used as it stands.
  // The three files below follow the same rule.
  if (!s.spyListGiven) s.spyListFile = s.homeDir + s.spyListFile;
  if (!s.noPageGiven) s.noPageFile = s.homeDir + s.noPageFile;
  if (!s.page24Given) s.page24File = s.homeDir + s.page24File;
  if (!s.noChatGiven) s.noChatFile = s.homeDir + s.noChatFile;
  checkLineNumber(door);
  s.logFileName = replaceAll(c.logFile, "*N", s.lineText);
  checkPort(door);

  if (s.firstName.empty() && s.lastName.empty()) fatalError(door, "Username is undefined");
  // Shortened before the user token is built from them, so the token holds the shortened names.
  s.firstName = cut(s.firstName, 20);
  s.lastName = cut(s.lastName, 20);
  // A caller named on the command line alone has no name text of a drop file: the page
  // command and the tag-file owner use the names he was given.
  if (s.fullName.empty()) s.fullName = s.lastName.empty() ? s.firstName : s.firstName + " " + s.lastName;
  // Tested after checkPort, which sets the row count of a local session.
  if (s.userScreenLines < 12) fatalError(door, "12 or more screenlines required for Gabbler");
  s.screensDiffer = s.userScreenLines < s.localRows;
  if (!door.os.files->fileExists(c.exchangeDir + "CHATS.CHT"))
    fatalError(door, c.exchangeDir + "?.CHT Files NOT FOUND, use GBSETUP /R to generate them");
  if (s.pageShellOff) door.settings.pageShell = false;
  // The tune is required just when paging is allowed.
  if (c.pagingAllowed == 1 && !pageTuneExists(*door.os.files, c.pageTunePath))
    fatalError(door, c.pageTunePath + " NOT FOUND, use GBSETUP");
  if (c.tempDir.empty() || !door.os.files->directoryExists(c.tempDir))
    fatalError(door, "Tempfile directory " + c.tempDir + " NOT FOUND, use GBSETUP");
  checkDownloadFile(door, c.filesControlPath, c.filesControlPath + " not found, downloading is disabled");
  s.userToken = makeUserToken(s.firstName, s.lastName);
  if (c.bbsName.size() <= 2) fatalError(door, "Invalid BBSname, please run GBSETUP");
  chooseTransferBlocks(door);
  checkDownloadFile(door, s.homeDir + "GBFILES.CTL", "GBFILES.CTL not found, downloading disabled");
  // The session's own switch comes after both file checks, so a missing file is still logged when
  // downloads are switched off this way.
  if (s.downloadsOff) door.settings.downloadAllowed = false;

  if (s.localMode) {
    s.localView = true;
  } else {
    s.localView = false;
    if (s.viewAtStart) toggleView(door);
  }
  if (isBbs(c, BbsType::remoteAccess))
    s.userDoesPrefix = c.semaphoreDir + "USERDOES.";
  else if (isBbs(c, BbsType::superBbs))
    s.userDoesPrefix = s.bbsEnvDir + "USERDOES.";
  else
    s.userDoesPrefix.clear();
  // Uses the number and not the line text, so a line given as "003" ends in "USERDOES.3". Other
  // BBS types have no prefix and get an empty file name.
  s.userDoesFile = s.userDoesPrefix.empty() ? "" : s.userDoesPrefix + decimal(s.lineNumber);
}

}  // namespace gabbler
