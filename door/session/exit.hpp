// The orderly end of every session.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Goodbye, write-back of the user record, statistics, semaphore clean-up, line closed;
// then throws DoorExit with the errorlevel (0, 1, 2, 3 or 99).
[[noreturn]] void exitDoor(Door& door);

}  // namespace gabbler
