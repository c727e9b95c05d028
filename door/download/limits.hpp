// The BBS's download limits for the caller (LIMITS.CTL, LIMITS.RA, LIMITS.BBS).
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Reads the caller's daily KB limit and ratios from the BBS's limits file.
void readDownloadLimits(Door& door);

}  // namespace gabbler
