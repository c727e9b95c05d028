// Leaving a chat: by the caller's choice, or because the session is to end.
#include "door/chat/chat_entry.hpp"
#include "door/download/gbp_session.hpp"
#include "door/exchange/events.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/session/exit.hpp"
#include "door/session/idle.hpp"
#include "door/session/session.hpp"
#include "door/session/spy_lines.hpp"

namespace gabbler {

namespace {

bool othersPresent(const Door& door) { return recordMemberCount(door.chat) > 1; }

void endSpyLogOfChat(Door& door) {
  SessionState& s = door.session;
  if (!s.spyFromControlFile) return;
  // Logging that a control file or the chat itself asked for lasts as long as the chat.
  s.spyMode = false;
  s.spyFromControlFile = false;
}

}  // namespace

void leaveChat(Door& door) {
  SessionState& s = door.session;
  if (s.securityLevel >= door.config.sysopLevel && othersPresent(door)) {
    showStatus(door, "Do you want other chatter(s) to be returned to the BBS [y/N]?");
    if (waitKey(door) == "Y") broadcastEvent(door, event::chatClosed);
  }
  if (s.spyMode) closeSpyLogOnLeaving(door);
  departChat(door);
  endSpyLogOfChat(door);
}

void abortSession(Door& door) {
  SessionState& s = door.session;
  // exitDoor keeps its own guard (leaving); this one keeps the input poll from starting
  // the way out again while the departure runs.
  s.sessionEnding = true;
  if (s.spyMode) closeSpyLogOnLeaving(door);
  departChat(door);  // whenever a channel is held, in the chat screen or not yet
  if (door.transfer.downloading) {
    cancelDownload(door);
    for (int i = 0; i < 5; ++i) idle(door);
  }
  endGbpSession(door);
  exitDoor(door);
}

}  // namespace gabbler
