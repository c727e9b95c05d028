// The macro file GABBLER.MCD as the door uses it.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Loads homeDir + "GABBLER.MCD" for expansion while callers type; prints its own lines.
void loadMacros(Door& door);

}  // namespace gabbler
