// Sending a private one-liner to another member of the chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// ESC M O: the dialogue on the prompt row (prepared by the menu) and the sending.
void sendOneLiner(Door& door);

}  // namespace gabbler
