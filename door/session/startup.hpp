// The door's start-up sequence, from program entry to the session loop.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// The whole start-up; ends by throwing DoorExit (through exitDoor).
[[noreturn]] void startDoor(Door& door, const std::string& commandTail);

// Local screen size ("/W" gives the width) and the time-slicing line.
void detectEnvironment(Door& door, const std::string& commandTail);

// homeDir from the environment variable GABBLER and the configuration from
// homeDir + "GABBLER.DAT"; any failure is fatal.
void readConfiguration(Door& door);

}  // namespace gabbler
