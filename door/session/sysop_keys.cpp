// The sysop's special keys on the local keyboard. They never reach the caller.
#include "door/session/sysop_keys.hpp"

#include <algorithm>

#include "common/ticks.hpp"
#include "door/exchange/chat_state.hpp"
#include "door/exchange/events.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/page.hpp"
#include "door/paging/shell_command.hpp"
#include "door/screen/status.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/line.hpp"
#include "door/session/info_block.hpp"
#include "door/session/sysop_console.hpp"
#include "door/session/time_check.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

constexpr int32_t timeStep = 60;
constexpr int32_t mostTimeLeft = 599940;

bool othersPresent(const Door& door) {
  return door.session.inChat && recordMemberCount(door.chat) > 1;
}

// Any special key answers a waiting page: the caller no longer waits for a chat.
void endWaitingPage(Door& door) {
  answerPage(door);
}

// Frozen time ("/(") and a time the BBS never gave (no limit) stay as they are.
bool timeAdjustable(const SessionState& s) { return !s.timeFrozen && s.timeLeft != -1; }

void moreTime(Door& door) {
  SessionState& s = door.session;
  if (!timeAdjustable(s)) return;
  s.timeLeft = std::min(s.timeLeft + timeStep, mostTimeLeft);
  drawLocalStatusBar(door);
}

void lessTime(Door& door) {
  SessionState& s = door.session;
  if (!timeAdjustable(s)) return;
  s.timeLeft = std::max(s.timeLeft - timeStep, 0);
  drawLocalStatusBar(door);
  // Nothing left: logged off now, not at the next periodic check.
  if (s.timeLeft - elapsedSeconds(s.sessionStartTick, door.os.clock->ticks()) < 1)
    checkTimeAndSemaphores(door);
}

void shellToDos(Door& door) {
  SessionState& s = door.session;
  const bool inChatScreen = s.inChat && door.windows.chatScreenUp;
  if (inChatScreen) showStatus(door, "Shelling to DOS");
  if (othersPresent(door)) broadcastEvent(door, event::shelled);
  runShellCommand(door, "");
  if (!s.localView) showInfoBlock(door);
  if (inChatScreen) {
    redrawScreen(door);
    showStatus(door, "Returned from Shell");
  }
  if (othersPresent(door)) broadcastEvent(door, event::backFromShell);
}

}  // namespace

void sysopKey(Door& door, const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return;
  // A console that may be the caller's own terminal gives him none of these: no shell, no
  // time, no hang-up, not even the end of his own page.
  if (!door.session.sysopConsole) return;
  endWaitingPage(door);
  SessionState& s = door.session;
  switch (static_cast<uint8_t>(key[1])) {
    case platform::scan::up: moreTime(door); break;
    case platform::scan::down: lessTime(door); break;
    case platform::scan::altI: showKeyHelp(door); break;
    case platform::scan::altR:
      showStatus(door, "The SYSOP forced you to leave this chat!");
      s.exitRequested = true;
      break;
    case platform::scan::altJ: shellToDos(door); break;
    case platform::scan::altH:
      hangUp(door);
      s.exitRequested = true;
      break;
    case platform::scan::altD:
      if (!s.localMode) toggleView(door);
      break;
    default: break;
  }
}

}  // namespace gabbler
