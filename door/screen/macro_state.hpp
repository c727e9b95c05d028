// Loaded macros and the expansion in progress.
#pragma once

namespace gabbler {

struct MacroState {
  bool playing = false;  // a replacement is being played through the input poll
};

}  // namespace gabbler
