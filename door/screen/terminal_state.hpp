// Terminal output: mode flags, tracked cursor and colours.
#pragma once

#include <cstdint>

namespace gabbler {

struct TerminalState {
  // Exactly one is set for a remote caller (announceTerminalMode); none in a local session.
  bool ansiMode = false;
  bool avatarMode = false;
  bool asciiMode = false;
  // Where the caller's cursor is, 1-based, as the window logic relies on it.
  int16_t cursorRow = 1;
  int16_t cursorColumn = 1;
  int16_t currentColour = 7;       // PC colour 0 to 15
  int16_t currentBackground = 0;   // 0 to 7
  // The next printText, printLine or printAt (for an ASCII caller also the next
  // terminalControl) is drawn locally only; that request clears the flag.
  bool suppressNextRemote = false;
};

}  // namespace gabbler
