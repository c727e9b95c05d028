// The ESC menu bar over the top rows of the caller's own window, and the prompt row that
// menu commands read their answers on.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Draws the bar of door.session.menuLevel (0 main, 1 messages, 2 window, 3 chat settings)
// and sets promptRow.
void showMenuBar(Door& door);
// Takes the bar away again and puts the window's rows back.
void removeMenuBar(Door& door);
// Makes the prompt row ready for a readLine started from the menu bar.
void preparePrompt(Door& door);

}  // namespace gabbler
