// The GBP transfer engine as the rest of the door drives it.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// One step of a running transfer; nothing when none runs.
void pumpTransfer(Door& door);

}  // namespace gabbler
