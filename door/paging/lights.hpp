// The keyboard lock lights flashed while the sysop is paged.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The first call (at start-up) remembers the Num Lock and Scroll Lock states; every later
// call puts them back (a page answered, exit).
void keepLockLeds(Door& door);
// One step of the lights' flashing while a page waits for the sysop (a background step
// of the idle step): Num Lock and Scroll Lock take turns, every 2 ticks.
void flashLockLights(Door& door);

}  // namespace gabbler
