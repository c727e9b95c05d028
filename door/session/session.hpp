// The caller's session: greeting, chat cycles, the typing loop and the ESC menu.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// The text the caller's GBP program recognises the door by; on a plain terminal the
// backspaces take it away again.
inline const std::string gbpHello = "-#GBP#-\b\b\b\b\b\b\b";

// Runs the session until the door ends; never returns (ends through exitDoor).
[[noreturn]] void runSession(Door& door);

// One pass through chat menu, chat and leaving. Returns when the next cycle is to start;
// otherwise the session's ending check ends the door.
void chatCycle(Door& door);

// The typing loop of one chat: returns when the caller pressed ESC or
// exitRequested is set.
void typingLoop(Door& door);

// The ESC menu's command dispatch. Gives true when the caller chose to leave the chat
// (L or Q).
bool escMenu(Door& door);

// The steps after the caller left a chat with L or Q: the return-to-BBS question for a
// sysop, the spy log, the departure.
void leaveChat(Door& door);

// The way out when exitRequested is found set while the caller is in a chat (or holds a
// channel): spy log, departure, transfers, exitDoor.
[[noreturn]] void abortSession(Door& door);

}  // namespace gabbler
