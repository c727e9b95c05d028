// The flow of typed text between the members of a chat.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Right after entering: empties the own text record and the writer's state.
void resetOwnText(Door& door);
// Hands one keystroke (or, with an empty text, nothing) to the writer, which writes the
// QuickType buffer to the own text record when a write is due.
void writeTypedChar(Door& door, const std::string& text);
// One text poll over the other members: their new text goes into their windows.
void pollText(Door& door);
// Forces out the caller's typed text not yet passed to the exchange files, when his chat
// shows more than one chatter. Called by every idle step.
void flushTypedText(Door& door);

}  // namespace gabbler
