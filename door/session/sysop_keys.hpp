// The sysop's special keys on the local keyboard (time, hang-up, return to the BBS, shell,
// view toggle, key help).
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// One extended local key (byte 0 + scan code), in local and remote sessions.
void sysopKey(Door& door, const std::string& key);

}  // namespace gabbler
