// Saving the caller's window as a message in the message base.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// ESC M S: refuses or asks for recipient and subject (after preparePrompt) and writes
// the message.
void saveWindowAsMessage(Door& door);

}  // namespace gabbler
