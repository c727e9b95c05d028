// Loaded macros and the expansion in progress.
#pragma once

#include <cstdint>

namespace gabbler {

struct MacroState {
  bool playing = false;  // a replacement is being played through the input poll
  int32_t macrosExpanded = 0;  // in this call, for the statistics
};

}  // namespace gabbler
