// One chat cycle: the chat menu, joining, the chat itself, leaving.
#include "door/chat/chat_entry.hpp"
#include "door/chat/chat_menu.hpp"
#include "door/download/download_command.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/paging/page.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/session/ending.hpp"
#include "door/session/session.hpp"
#include "door/session/spy_lines.hpp"
#include "door/session/sysop_console.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

void restartInactivityClock(Door& door) { door.session.lastActivityTick = door.os.clock->ticks(); }

// How the others learn of the arrival: a sysop-level caller wins over an ASCII one.
uint8_t arrivalEvent(const Door& door) {
  if (door.session.securityLevel >= door.config.sysopLevel) return event::sysopArrived;
  if (asciiMode(door.terminal)) return event::asciiArrived;
  return event::arrived;
}

// The chat filled up (or the line cannot chat) between the menu and the entry.
void showEntryRefusal(Door& door, EnterResult result) {
  newLine(door);
  printLine(door, result == EnterResult::lineTooHigh ? lineTooHighText : chatFullText);
  newLine(door);
  printLine(door, "Press [ENTER] to continue");
  waitKey(door);
}

// The rest of the entry once the exchange side is done: text record, windows, spy log,
// announcement and the chat screen.
void startChat(Door& door) {
  SessionState& s = door.session;
  restartInactivityClock(door);
  resetOwnText(door);
  layoutWindows(door);
  writeArrivalToSpyLog(door);
  broadcastEvent(door, arrivalEvent(door));
  s.inChat = true;
  door.windows.chatScreenUp = true;
  redrawScreen(door);
  if (s.pageAtStart) {
    pageSysop(door);
  } else if (s.sysopChatStart) {
    // The sysop is called to this chat: show it on the local screen.
    if (!s.localView && !s.localMode) toggleView(door);
    showStatus(door, "Sysop activated Chat Mode");
  }
  if (s.directChatSoft) s.directChat = 0;
  if (s.spyFromControlFile) broadcastEvent(door, event::spyOn);
}

// Typing and the ESC menu until the caller leaves (true) or the session is to end.
bool chatUntilLeft(Door& door) {
  while (true) {
    typingLoop(door);
    if (door.session.exitRequested) return false;
    const bool left = escMenu(door);
    if (left) return true;
    if (door.session.exitRequested) return false;
  }
}

}  // namespace

void chatCycle(Door& door) {
  SessionState& s = door.session;
  restartInactivityClock(door);
  copyTaggedFilesLocally(door);
  door.chat.subject.clear();
  const int chat = chatMenu(door);
  if (chat == 0) {
    // A direct chat that cannot be joined ends the door.
    endingCheck(door);
    s.directChat = 0;
    return;
  }
  door.exchange.currentChat = int16_t(chat);
  const EnterResult entered = enterChat(door);
  if (entered != EnterResult::entered) {
    showEntryRefusal(door, entered);
    if (s.directChat > 0) {
      endingCheck(door);
      s.directChat = 0;
    }
    return;
  }
  startChat(door);
  const bool left = chatUntilLeft(door);
  if (!left) abortSession(door);
  leaveChat(door);
  // Sessions started for one chat ("/Y", "/Z", "/#") end with it.
  if (s.exitRequested || s.sysopChatStart || s.directChat != 0) endingCheck(door);
}

}  // namespace gabbler
