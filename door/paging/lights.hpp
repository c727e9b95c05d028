// The keyboard lock lights flashed while the sysop is paged.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Remembers the Num Lock and Scroll Lock states found at start-up.
void recordKeyboardLights(Door& door);
// Puts the lights back as recorded (after a page, at exit).
void restoreKeyboardLights(Door& door);
// One step of the lights' flashing while a page waits for the sysop (a background step
// of the idle step).
void flashLockLights(Door& door);

}  // namespace gabbler
