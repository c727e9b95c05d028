// Terminal output: one picture drawn twice, on the caller's terminal (ANSI, Avatar or
// ASCII) and on the local screen while the sysop watches.
#pragma once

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

void terminalControl(Door& door, int code);
inline void setColour(Door& door, int colour) { terminalControl(door, colour); }
inline void clearScreen(Door& door) { terminalControl(door, control::clearScreen); }
inline void clearToEndOfLine(Door& door) { terminalControl(door, control::clearToEndOfLine); }
inline void cursorLeft(Door& door) { terminalControl(door, control::cursorLeft); }
inline void separatorLine(Door& door) { terminalControl(door, control::separatorLine); }
inline void separatorRun(Door& door) { terminalControl(door, control::separatorRun); }
inline void blankRest(Door& door) { terminalControl(door, control::blankRest); }
inline void blankLine(Door& door) { terminalControl(door, control::blankLine); }
inline void newLine(Door& door) { terminalControl(door, control::newLine); }
inline void eraseLeft(Door& door) { terminalControl(door, control::eraseLeft); }
inline void localCursorOn(Door& door) { terminalControl(door, control::localCursorOn); }
inline void localCursorOff(Door& door) { terminalControl(door, control::localCursorOff); }

void printText(Door& door, const std::string& text);
void printLine(Door& door, const std::string& text);
void printAt(Door& door, int row, int column, const std::string& text);
void announceTerminalMode(Door& door);

}  // namespace gabbler
