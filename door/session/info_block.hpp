// The local information block: who is on the line, shown while the local screen does not
// show the chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Prints the information block as bullet lines on the local screen.
void showInfoBlock(Door& door);

// The bullet line's separator: 77 characters of the configured separator character.
std::string separatorText(const Door& door);

}  // namespace gabbler
