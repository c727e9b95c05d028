// Drawing the chat windows: titles, the whole screen, the cursor and its mark.
#pragma once

#include "door/context.hpp"

namespace gabbler {

void drawTitle(Door& door, int window);
// Clears the caller's screen and draws every window again.
void redrawScreen(Door& door);
// Puts the terminal cursor at the own window's typing position.
void placeOwnCursor(Door& door);
// The own window's colour made current.
void setOwnWindowColour(Door& door);
// The cursor mark at the tracked cursor, and the cursor back onto it. An ASCII caller's
// text runs on line by line, so he gets neither.
void drawCursorMark(Door& door);
// The next print or screen code goes to the local screen only when the caller is ASCII.
void localOnlyForAscii(Door& door);

}  // namespace gabbler
