// The door's start-up sequence, from program entry to the session loop.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// The whole start-up; ends by throwing DoorExit (through exitDoor).
[[noreturn]] void startDoor(Door& door, const std::string& commandTail);

}  // namespace gabbler
