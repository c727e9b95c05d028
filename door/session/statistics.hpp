// The door's share of the monthly statistics file GBSTAT.DAT.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Counts this session in the statistics file; called once by exitDoor.
void updateStatistics(Door& door);

}  // namespace gabbler
