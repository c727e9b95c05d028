// Users on the other lines of the BBS: the list, and sending, asking or forcing them
// through the BBS's node message files.
#pragma once

#include "door/context.hpp"
#include "door/session/text_file.hpp"  // showTextFile, which the same menus call

namespace gabbler {

// The list of users on other lines with its actions (ESC V in a chat, U in the chat menu).
void viewOtherLines(Door& door);

}  // namespace gabbler
