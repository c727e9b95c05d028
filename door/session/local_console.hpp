// Choosing the local screen once the line is known.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// A door started from the sysop's terminal shows its local screen there; a door whose only
// terminal is the caller's line stays headless. Moves what was printed so far onto the new
// console and takes its height as the local rows.
void takeLocalConsole(Door& door);

}  // namespace gabbler
