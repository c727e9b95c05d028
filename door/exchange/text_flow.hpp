// The flow of typed text and events between the members of a chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Forces out the caller's typed text not yet passed to the exchange files, when his chat
// shows more than one chatter. Called by every idle step.
void flushTypedText(Door& door);

}  // namespace gabbler
