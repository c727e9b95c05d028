// Saving the caller's window as a message in the message base.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// ESC M S: refuses or asks for recipient and subject (after preparePrompt) and writes
// the message.
void saveWindowAsMessage(Door& door);

// Writes the window to the base and tells the caller and the log how it went; a saved
// message empties the window and counts for the user record and the statistics.
void writeMessage(Door& door, const std::string& recipient, const std::string& subject);

}  // namespace gabbler
