// The periodic check: carrier, the BBS's semaphore and message files, the status-line
// reminder, the time limit and the inactivity time-out.
#include "door/session/time_check.hpp"

#include "common/ticks.hpp"
#include "door/download/transfer_state.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

constexpr int32_t scanTicks = 100;
constexpr int32_t reminderTicks = 550;      // about 30 seconds
constexpr int32_t outOfTimePauseTicks = 108;  // about 6 seconds to read the goodbye
constexpr int32_t frozenRemaining = 122;      // "/(": above both warnings, never logged off
constexpr int inactivityIdleSteps = 9;

// A file the BBS (or another line) leaves in the semaphore directory, looked up in any case.
bool semaphoreExists(Door& door, const std::string& path) {
  platform::Files& files = *door.os.files;
  return files.fileExists(files.resolve(path));
}

void noteMessageFile(Door& door, const std::string& path) {
  if (!semaphoreExists(door, path)) return;
  door.session.messageWaiting = true;
  door.session.waitingMessageFile = door.os.files->resolve(path);
}

void scanSemaphores(Door& door, int32_t now) {
  SessionState& s = door.session;
  const std::string& dir = door.config.semaphoreDir;
  s.lastScanTick = now;
  if (isBbs(door.config, BbsType::remoteAccess)) {
    if (!s.showingMessage && !s.ownNodeFileStuck) noteMessageFile(door, dir + "NODE" + s.lineText + ".RA");
    if (s.lineNumber > 0 && !door.os.files->find(dir + "RAXIT" + s.lineText + ".*").empty()) {
      s.exitRequested = true;
      writeLog(door, "RAXIT" + s.lineText + ".??? semaphore found, forced exit");
    }
  } else if (isBbs(door.config, BbsType::superBbs)) {
    if (!s.showingMessage) noteMessageFile(door, dir + "TOLINE" + s.lineText);
  }
  // A status message stays for about half a minute; then the title shows whose window it is.
  if (door.windows.windowReminderTick > 0 && s.inChat && door.windows.chatScreenUp &&
      tickDifference(door.windows.windowReminderTick, now) > reminderTicks) {
    showStatus(door, " My window ");
    door.windows.windowReminderTick = 0;
  }
}

// The goodbye of a forced end: on a clear screen, the chat screen gone.
void sayGoodbye(Door& door, const std::string& text) {
  clearScreen(door);
  door.windows.chatScreenUp = false;
  printLine(door, text);
  if (door.session.localMode) door.os.console->setCursor(4, 1);
}

// True when the caller is logged off for time.
bool checkTimeLimit(Door& door, int32_t now) {
  SessionState& s = door.session;
  // A caller whose time the BBS never gave (-1) has no limit rather than none left.
  const int32_t remaining = s.timeFrozen || s.timeLeft == -1
                                ? frozenRemaining
                                : s.timeLeft - elapsedSeconds(s.sessionStartTick, now);
  if (remaining < 121 && !s.warnedTwoMinutes) {
    s.warnedTwoMinutes = true;
    showStatus(door, "TWO MINUTES BEFORE LOGOFF!");
  }
  if (remaining < 61 && !s.warnedOneMinute) {
    s.warnedOneMinute = true;
    showStatus(door, "ONE MINUTE BEFORE LOGOFF!");
  }
  if (remaining >= 1) return false;
  s.exitReason = ExitReason::outOfTime;
  sayGoodbye(door, "Sorry, but you're out of time, returning you to " + door.config.bbsName);
  pauseTicks(door, outOfTimePauseTicks);
  s.exitRequested = true;
  s.abruptExit = true;
  return true;
}

void checkInactivity(Door& door, int32_t now) {
  SessionState& s = door.session;
  const int32_t timeout = door.settings.inactivityTimeout;
  // A download keeps the caller busy without a key.
  const int32_t idleSeconds = timeout < 1 || door.transfer.downloading
                                  ? -1
                                  : elapsedSeconds(s.lastActivityTick, now);
  const int32_t warnAt = timeout * 10 / 15;
  if (warnAt > idleSeconds) s.warnedInactivity = false;
  if (warnAt < idleSeconds && !s.warnedInactivity) {
    showStatus(door, "Inactivity time-out is close, please respond");
    s.warnedInactivity = true;
  }
  if (timeout >= idleSeconds) return;
  s.exitReason = ExitReason::inactivity;
  sayGoodbye(door, "Inactivity time-out, goodbye......");
  writeLog(door, "Inactivity time-out, dropped carrier");
  for (int i = 0; i < inactivityIdleSteps; ++i) idle(door);
  hangUp(door);
  s.exitRequested = true;
  s.abruptExit = true;
}

}  // namespace

void checkTimeAndSemaphores(Door& door) {
  SessionState& s = door.session;
  if (!carrierPresent(door)) {
    s.exitRequested = true;
    // A line the door hung up itself (inactivity) keeps its own reason.
    if (s.exitReason == ExitReason::normal) s.exitReason = ExitReason::carrierLost;
    return;
  }
  const int32_t now = door.os.clock->ticks();
  if (!s.exitRequested && ticksPassed(s.lastScanTick, now, scanTicks)) scanSemaphores(door, now);
  if (s.exitRequested || door.settings.inactivityTimeout == -1) return;
  if (checkTimeLimit(door, now)) return;
  checkInactivity(door, now);
}

}  // namespace gabbler
