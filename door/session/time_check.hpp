// The time-limit, inactivity and BBS semaphore checks.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The periodic checks of time left, inactivity and the BBS semaphores; may set
// exitRequested.
void checkTimeAndSemaphores(Door& door);

}  // namespace gabbler
