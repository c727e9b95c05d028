// The sysop's keys on the local console.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// ALT-D: switches the local screen between the chat and the information block.
void toggleView(Door& door);

}  // namespace gabbler
