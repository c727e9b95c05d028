// The windows laid out again after members came or went.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// After members came or went: re-reads the chat and keeps what fits.
void rebuildWindows(Door& door);

}  // namespace gabbler
