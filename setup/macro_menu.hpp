// The macro menu: macros on or off, and the macro editor.
#pragma once

#include "setup/setup_state.hpp"

namespace gabbler {

void macroMenu(Setup& s);

}  // namespace gabbler
