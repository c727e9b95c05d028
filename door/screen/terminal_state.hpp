// Terminal output: mode flags, tracked cursor and colours.
#pragma once

#include <cstdint>

#include "door/screen/terminal_mode.hpp"

namespace gabbler {

struct TerminalState {
  // The terminal the screen code speaks to, taken from the caller's by announceTerminalMode.
  // Until then, and in a local session, there is no remote terminal: nothing that depends on
  // the mode goes out.
  TerminalMode mode = TerminalMode::localConsole;
  // Where the caller's cursor is, 1-based, as the window logic relies on it.
  int cursorRow = 1;
  int cursorColumn = 1;
  int currentColour = 7;       // PC colour 0 to 15
  int currentBackground = 0;   // 0 to 7
  // The next printText, printLine or printAt (for an ASCII caller also the next
  // terminalControl) is drawn locally only; that request clears the flag.
  bool suppressNextRemote = false;
};

inline bool ansiMode(const TerminalState& t) { return t.mode == TerminalMode::ansi; }
inline bool avatarMode(const TerminalState& t) { return t.mode == TerminalMode::avatar; }
inline bool asciiMode(const TerminalState& t) { return t.mode == TerminalMode::ascii; }

}  // namespace gabbler
