// The end of the chat cycles, and the way out whenever the session is to end.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Runs when the chat cycles end (the chat menu left with ESC or "-", a "/Y", "/Z" or "/#"
// chat left, exitRequested): a running download is finished or the caller asked; then
// exitDoor. Returns only when the caller chose to stay (he is still downloading).
void endingCheck(Door& door);

// The session's way out once exitRequested is set, wherever it is noticed: abortSession
// while a chat (or a channel) is held, else endingCheck. Does nothing while a way out
// already runs.
void endSession(Door& door);

}  // namespace gabbler
