// The local console as the sysop sees it: the view toggle and the key help.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// ALT-D: switches the local screen between the chat (as the caller sees it) and the
// information block. A local screen shorter than the caller's keeps the view off and says why.
void toggleView(Door& door);

// ALT-I: the sysop's special keys, as lines on the local screen or, in a local chat, in a
// box over the chat screen until a key is pressed.
void showKeyHelp(Door& door);

}  // namespace gabbler
