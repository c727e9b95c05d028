// Users on the other lines of the BBS, and the file viewer for node messages and the
// help file.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The list of users on other lines with its actions (ESC V in a chat, U in the chat menu).
void viewOtherLines(Door& door);
// Shows the file named by door.session.fileToShow (node messages, CHATINFO.TXT); redraws
// the chat screen afterwards when the caller is in a chat.
void showTextFile(Door& door);

}  // namespace gabbler
