// The caller's session: greeting, chat cycles, the typing loop and the ESC menu.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Runs the session until the door ends; never returns (ends through exitDoor).
[[noreturn]] void runSession(Door& door);

}  // namespace gabbler
