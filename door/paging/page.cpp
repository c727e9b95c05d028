// Paging the sysop.
#include "door/paging/page.hpp"

#include "door/exchange/chat_state.hpp"
#include "door/exchange/events.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/page_command.hpp"
#include "door/paging/paging_hours.hpp"
#include "door/paging/shell_command.hpp"
#include "door/paging/tune.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/window_info.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

// The refusals before anything is marked; true when the page may go on.
bool pageAccepted(Door& door) {
  const Configuration& c = door.config;
  PagingState& p = door.paging;
  // Tested before the reason is logged, so asking again during a tune adds nothing to the log. The
  // refusals further down come after that log line.
  if (p.tunePlaying) {
    showStatus(door, "You're already paging, don't try to fool me");
    return false;
  }
  if (!p.pageReason.empty()) writeLog(door, "PageReason: " + p.pageReason);
  if (c.holidayMode == 1) {
    showStatus(door, c.holidayMessage);
    return false;
  }
  // With a limit of 3 the page is refused once pagesMade is 3; a limit of 0 refuses every page.
  if (c.maxPagesPerUser <= door.session.pagesMade) {
    showStatus(door, "No more pages allowed, sorry");
    return false;
  }
  return true;
}

bool withinHoursToday(Door& door) {
  // A weekday outside 0 to 6 falls back to entry 0, so the index stays within the seven days.
  const int day = door.session.weekday >= 0 && door.session.weekday < 7 ? door.session.weekday : 0;
  const PageHours& hours = door.config.pageHours[size_t(day)];
  return withinPagingHours(hours.from, hours.until, timeOfDayText(door.os.clock->now()));
}

bool othersInChat(Door& door) { return recordMemberCount(door.chat) > 1; }

// The shell variant: the page command runs while the others are told the caller is away.
void runPageCommand(Door& door, const std::string& message) {
  SessionState& s = door.session;
  PagingState& p = door.paging;
  showStatus(door, message + " (wait a moment)");
  if (othersInChat(door)) broadcastEvent(door, event::shelled);
  const std::string command = buildPageCommand(
      door.config.pageShellCommand, {p.tunePathName, s.fullName, s.lineNumber, p.pageReason});
  // Done after the command is built, so buildPageCommand still sees the reason as empty.
  if (p.pageReason.empty()) p.pageReason = pageCommandReason("");
  runShellCommand(door, command);
  suggestMessage(door);
  // The member count is looked at again here instead of reusing the answer from before the
  // command.
  if (othersInChat(door)) broadcastEvent(door, event::backFromShell);
}

}  // namespace

void pageSysop(Door& door) {
  SessionState& s = door.session;
  PagingState& p = door.paging;
  // Printed before any refusal is checked, so the request shows even when pageAccepted then turns
  // it down.
  if (!s.localView) {
    printPlainLine(door, "> CHAT REQUESTED, START YOUR OWN GABBLER or PRESS ALT-D to Chat");
    if (!p.pageReason.empty()) printPlainLine(door, "> REASON : " + p.pageReason);
  }
  if (!pageAccepted(door)) return;
  // Marked and counted before the hours and noPaging checks: a page without a tune still waits for
  // the sysop, and answerPage has something to clear.
  p.userPaged = true;
  ++p.pagesStatistic;
  // page24Hours lifts the limit of the hours, but not the noPaging check that follows.
  if (!withinHoursToday(door) && !p.page24Hours) {
    showStatus(door, "Outside paging hours, only visual attraction used");
    return;
  }
  if (p.noPaging) {
    showStatus(door, "Sorry, sysop is not available");
    return;
  }
  // Must come before the message and the page command are put together, since they use tuneName
  // and tunePathName.
  pickTuneFile(door);
  const std::string message = "Playing " + p.tuneName + " for the sysop";
  std::string localSuffix;
  if (door.settings.pageShell) {
    runPageCommand(door, message);
  } else {
    const bool gbp = door.transfer.gbpConnected;
    showStatus(door, message + (gbp ? " (and you via GBP)" : ""));
    if (gbp) localSuffix = ", playing tune on his side through GBP";
  }
  showLocal(door, "User paged the Sysop" + localSuffix);
  // Also while the local screen shows the console: the mark is there at once.
  drawLocalStatusBar(door);
  broadcastEvent(door, event::pagingSysop);
  // With pageShell set, the page command has already taken the place of the tune.
  if (!door.settings.pageShell) startTune(door);
}

// Does nothing unless a page is marked, so a second call is harmless.
void answerPage(Door& door) {
  if (!door.paging.userPaged) return;
  // The lights are put back only because keepLockLeds ran once before: its first call merely
  // remembers their states.
  if (door.config.flashLockLeds == 1) keepLockLeds(door);
  door.paging.userPaged = false;
}

std::string askPageReason(Door& door) {
  PagingState& p = door.paging;
  // A reason once given is reused without asking. An empty answer does not count as one, so the
  // next call asks again.
  if (!p.pageReason.empty()) return p.pageReason;
  printLine(door, "Please enter why you want to Chat with the Sysop");
  separatorLine(door);
  p.pageReason = readLine(door, "Reason for Chat : ", 45, zone::general, 5);
  return p.pageReason;
}

void suggestMessage(Door& door) {
  // No hint is shown while the sysop is typing.
  if (door.input.sysopTyping) return;
  std::string text = "Try writing a message to the sysop in the BBS";
  // ESC-M is offered only inside a chat; outside one the text says to start a chat first. Any
  // setting other than 1 leaves the hint about the BBS.
  if (door.config.messageWritingAllowed == 1)
    text = std::string("You could send a message to the sysop") +
           (door.session.inChat ? ". [ESC-M]" : " if you start a chat");
  showStatus(door, text);
}

}  // namespace gabbler
