// Input poll, line editor and menu bar state.
#pragma once

namespace gabbler {

struct InputState {};

}  // namespace gabbler
