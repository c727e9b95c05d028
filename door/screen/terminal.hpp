// Terminal output: one picture drawn twice, on the caller's terminal (ANSI, Avatar or
// ASCII) and on the local screen while the sysop watches.
#pragma once

#include <cstdint>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// Screen action codes of terminalControl.
namespace control {
constexpr int clearScreen = 23;
constexpr int clearToEndOfLine = 24;
constexpr int cursorLeft = 25;
constexpr int separatorLine = 26;
constexpr int separatorRun = 27;
constexpr int blankRest = 28;
constexpr int blankLine = 29;
constexpr int newLine = 30;
constexpr int eraseLeft = 31;
constexpr int localCursorOn = 32;
constexpr int localCursorOff = 33;
}  // namespace control

// Colour codes besides the plain PC colours 2 to 15.
namespace colour {
constexpr int normalCyan = 20;    // cyan, and the terminal's colours reset
constexpr int whiteOnGreen = 50;  // title names and status messages
constexpr int whiteOnBlue = 51;   // menu bar, prompts, information block
}  // namespace colour

// Performs one colour or screen code: tracked cursor and colour first, then the local
// screen (while localView is on), then the caller's bytes for his terminal mode. Does
// nothing at all while the carrier is lost. `fill` is the length of a separator run.
void terminalControl(Door& door, int code, int fill = 0);
inline void setColour(Door& door, int colour) { terminalControl(door, colour); }
inline void clearScreen(Door& door) { terminalControl(door, control::clearScreen); }
inline void clearToEndOfLine(Door& door) { terminalControl(door, control::clearToEndOfLine); }
inline void cursorLeft(Door& door) { terminalControl(door, control::cursorLeft); }
inline void separatorLine(Door& door) { terminalControl(door, control::separatorLine); }
inline void separatorRun(Door& door, int count) {
  terminalControl(door, control::separatorRun, count);
}
inline void blankRest(Door& door) { terminalControl(door, control::blankRest); }
inline void blankLine(Door& door) { terminalControl(door, control::blankLine); }
inline void newLine(Door& door) { terminalControl(door, control::newLine); }
inline void eraseLeft(Door& door) { terminalControl(door, control::eraseLeft); }
inline void localCursorOn(Door& door) { terminalControl(door, control::localCursorOn); }
inline void localCursorOff(Door& door) { terminalControl(door, control::localCursorOff); }

// Text (code page 437 bytes) at the tracked cursor; the column moves by its length.
void printText(Door& door, const std::string& text);
// Text at the tracked cursor and a line end. On the caller's last line outside a chat the
// screen is cleared first, so the output goes on at the top.
void printLine(Door& door, const std::string& text);
// Text at (row, column), 1-based; an ASCII caller gets the text alone.
void printAt(Door& door, int row, int column, const std::string& text);
// Takes the mode the screen code speaks from the caller's terminalMode and, while the local
// view is off, tells the sysop.
void announceTerminalMode(Door& door);

// The local screen attribute of every local write: background x 16 + foreground.
uint8_t localAttribute(const Door& door);

}  // namespace gabbler
