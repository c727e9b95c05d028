// The line's mode: FOSSIL-style connection, internal device or local.
#pragma once

namespace gabbler {

struct SerialState {};

}  // namespace gabbler
