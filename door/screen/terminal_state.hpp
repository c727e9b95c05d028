// Terminal output: mode flags, tracked cursor and colours.
#pragma once

namespace gabbler {

struct TerminalState {};

}  // namespace gabbler
