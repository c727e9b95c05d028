// The session's own lines in the spy log: the arrival in a chat and the leaving.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// "<name> joined the chat at  <date> <time>", when spy logging is on.
void writeArrivalToSpyLog(Door& door);
// The rows still in the caller's window (when he is in a chat) and the bullet line
// "User left Gabbler <date> <time>"; later lines of the session go to tempDir +
// "CHAT_OUT.TXT".
void closeSpyLogOnLeaving(Door& door);

}  // namespace gabbler
