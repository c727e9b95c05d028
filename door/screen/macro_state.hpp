// Loaded macros and the expansion in progress.
#pragma once

namespace gabbler {

struct MacroState {};

}  // namespace gabbler
