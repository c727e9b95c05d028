// The two chat settings a member changes from the ESC menu: the subject and privacy.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// ESC A N: asks for a new subject on the prompt row, stores it in the chat record and
// tells the others (event 2). Refused for a fixed subject and for ASCII callers.
void changeSubject(Door& door);
// ESC A T: turns the chat private or open, stores it and tells the others (event 3).
// Refused below levelPrivateChat.
void togglePrivate(Door& door);

}  // namespace gabbler
