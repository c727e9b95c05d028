// The information block and the sysop's status bar.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The information block of the ESC menu's "I" key.
void showInfo(Door& door);
// The sysop's status bar on the local screen.
void drawLocalStatusBar(Door& door);

}  // namespace gabbler
