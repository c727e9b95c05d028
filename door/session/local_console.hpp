// Choosing the local screen once the line is known.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// A door started from the sysop's terminal shows its local screen there; a door whose only
// terminal is the caller's line stays headless. Moves what was printed so far onto the new
// console and takes its height as the local rows.
// Also decides whether that console is the sysop's (SessionState::sysopConsole).
void takeLocalConsole(Door& door);

// The sysop said he is at this door's own keyboard: GABBLER_SYSOP_CONSOLE=1. No BBS sets it
// by accident, so a local session without it is treated as a caller's.
bool sysopOptedIn(Door& door);

}  // namespace gabbler
