// The status message: in the chat screen a message in the caller's own window title line,
// outside it a plain line.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

void showStatus(Door& door, const std::string& text);

}  // namespace gabbler
