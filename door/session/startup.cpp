/*
 * Takes a session from program entry to its main loop in a fixed order, with early steps filling
 * the state in door that later ones read. Screen size and configuration come first, then the
 * command line, the caller's data and the checks; the entry in the log follows these. The settings
 * are derived from the configuration and may be changed during start-up while the configuration
 * stays as read.
 */
#include "door/session/startup.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/paging_hours.hpp"
#include "door/screen/macros.hpp"
#include "door/session/caller_data.hpp"
#include "door/session/chat_control_files.hpp"
#include "door/session/checks.hpp"
#include "door/session/command_line.hpp"
#include "door/session/info_block.hpp"
#include "door/session/log.hpp"
#include "door/session/session.hpp"
#include "door/session/user_lists.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/idle.hpp"

namespace gabbler {

void detectEnvironment(Door& door, const std::string& commandTail) {
  door.session.localColumns = int16_t(commandLineWidth(commandTail));
  door.session.localRows = std::clamp(door.os.console->rows(), 1, 999);
  // There is no DESQview on Linux; the idle step always gives its time away.
  printBulletLine(door, "DOS Time-Slicing support detected and used");
}

void readConfiguration(Door& door) {
  const std::string value = door.os.environment->get("GABBLER").value_or("");
  if (value.size() < 3) fatalError(door, "Environment variabele GABBLER not correctly defined");
  // File names are appended straight to homeDir, so it has to end in a slash: "/gb" becomes
  // "/gb/". An unset variable reads as empty and fails the length test above.
  door.session.homeDir = endsWith(value, "/") ? value : value + "/";
  std::string message;
  if (readConfigurationForDoor(*door.os.files, door.session.homeDir, door.config, message) !=
      DoorReadResult::ok)
    fatalError(door, message);
  door.settings = settingsFromConfiguration(door.config);
  door.session.userScreenLines = door.config.screenLines;
}

void startDoor(Door& door, const std::string& commandTail) {
  SessionState& s = door.session;
  // Bound before the configuration is read; its values may be used only after readConfiguration
  // below.
  const Configuration& c = door.config;
  // The time limit counts from this tick, so start-up itself uses up some of the caller's time.
  s.sessionStartTick = door.os.clock->ticks();
  s.lastActivityTick = s.sessionStartTick;
  printPlainLine(door, "");

  detectEnvironment(door, commandTail);
  readConfiguration(door);
  parseCommandLine(door, commandTail);
  readCallerData(door);
  checkStartup(door);
  s.spyFileName = (c.spyDir.empty() ? s.homeDir : c.spyDir) + "CHAT_OUT.TXT";
  if (c.macrosEnabled == 1) loadMacros(door);

  // With -1, checkTimeAndSemaphores skips both the time limit and the inactivity check. The 300
  // seconds set below bring both back, with the inactivity warning after 200 (300 * 10 / 15).
  if (door.settings.inactivityTimeout == -1) {
    // Only the sysop at his own console goes without limits; a caller's local session keeps
    // the remote caller's rule.
    if (s.localMode && s.sysopConsole)
      printBulletLine(door, "Timecheck & Inactivity timeout disabled");
    else
      door.settings.inactivityTimeout = 300;
  }
  if (c.flashLockLeds == 1) keepLockLeds(door);
  // Gives the list one empty entry per chat before the fixed subjects are read.
  s.fixedSubject.assign(size_t(door.settings.chatCount), "");
  readFixedSubjects(door);
  s.weekday = weekdayFromDate(door.os.clock->now());
  showInfoBlock(door);
  readUserControlFiles(door, s.userToken);
  writeLog(door, (s.lastName.empty() ? s.firstName : s.firstName + " " + s.lastName) + " entered Gabbler");
  // A door no change can wake shows a quiet member late: once in the log, for the sysop.
  if (!c.exchangeDir.empty()) {
    const std::string trouble = door.os.idle->wakeTrouble();
    if (!trouble.empty()) writeLog(door, trouble);
  }
  if (c.spyMode == 1)
    s.spyMode = true;
  else
    readSpyList(door, s.userToken);
  sizeMemberTable(door);
  // Must not return, because startDoor is declared [[noreturn]].
  runSession(door);
}

}  // namespace gabbler
