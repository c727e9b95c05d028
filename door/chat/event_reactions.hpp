// What the door does when another member's event arrives.
#pragma once

#include <cstdint>

#include "door/context.hpp"

namespace gabbler {

// The reaction to one event taken from the own record.
void reactToEvent(Door& door, uint8_t code, uint8_t sender);

}  // namespace gabbler
