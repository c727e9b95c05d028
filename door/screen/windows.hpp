// The split-screen chat windows: one window per member, the own one at the bottom.
// Window w (1 to memberCount) belongs to member w of the member table.
//
// Every instance rebuilds every window from the members' raw keystroke streams with the
// same rules, so all members see the same text in the same places. screenText and the
// window positions are the model; the terminal functions draw it for the caller and,
// while the sysop watches, on the local screen.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// --- geometry ---

// The own window: the last member of the table.
inline int ownWindow(const Door& door) { return door.chat.memberCount; }
inline int titleRow(const Door& door, int window) {
  return (window - 1) * door.windows.windowLines + 1;
}
inline int firstTextRow(const Door& door, int window) { return titleRow(door, window) + 1; }
inline int lastTextRow(const Door& door, int window) {
  return window * door.windows.windowLines;
}
// The member of window w (no check: w must be 1 to memberCount).
inline MemberEntry& windowMember(Door& door, int window) {
  return door.chat.members[size_t(window - 1)];
}
// The text a screen row shows (empty outside the screen).
std::string& rowText(Door& door, int row);

// True when c is shown as a character: 32 to 127, or inside one of the configuration's
// two extra character zones.
bool isShownCharacter(const Door& door, int c);

// Geometry for the current members; empties the screen text and the reading state.
void layoutWindows(Door& door);

// --- drawing ---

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

// --- the character engine ---

// Shows character c (or, when negative, -c backspaces) in window w: word wrap, scrolling.
void putChar(Door& door, int window, int c);
void clearWindow(Door& door, int window);
// After members came or went: re-reads the chat and keeps what fits.
void rebuildWindows(Door& door);

// The rows still held in the own window, to the open spy log (the leaving of a chat
// opens the log, calls this, and closes it).
void writeWindowToSpyLog(Door& door);

// --- information ---

// The information block of the ESC menu's "I" key.
void showInfo(Door& door);
// The sysop's status bar on the local screen.
void drawLocalStatusBar(Door& door);

// Around a shell: the local screen to a file and back.
void saveLocalScreen(Door& door);
void restoreLocalScreen(Door& door);

}  // namespace gabbler
