// The split-screen chat windows: one window per member, the own one at the bottom.
// Window w (1 to memberCount) belongs to member w of the member table.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Geometry for the current members; empties the screen text and the reading state.
void layoutWindows(Door& door);
void drawTitle(Door& door, int window);
// Clears the caller's screen and draws every window again.
void redrawScreen(Door& door);
// Shows character c (or, when negative, -c backspaces) in window w: word wrap, scrolling.
void putChar(Door& door, int window, int c);
void clearWindow(Door& door, int window);
// After members came or went: re-reads the chat and keeps what fits.
void rebuildWindows(Door& door);
// The information block of the ESC menu's "I" key.
void showInfo(Door& door);
// The sysop's status bar on the local screen.
void drawLocalStatusBar(Door& door);
// Puts the terminal cursor at the own window's typing position.
void placeOwnCursor(Door& door);
// Around a shell: the local screen to a file and back.
void saveLocalScreen(Door& door);
void restoreLocalScreen(Door& door);

}  // namespace gabbler
