// The caller's bytes as the door reads them: typed keys, with the caller's GBP frames
// taken out here, the one place that tells the two apart.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// One typed key from the line, or "" when none waits. A frame's first byte (3) hands the
// frame to the GBP receiver and gives "" as well. Never waits.
std::string readCallerKey(Door& door);

}  // namespace gabbler
