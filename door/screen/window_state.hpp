// Split-screen geometry, screen text and window positions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gabbler {

// Drawn at the typing position of other members' windows.
inline const std::string cursorMark = "_";

struct WindowState {
  bool chatScreenUp = false;  // the split screen of a chat is shown
  int16_t windowLines = 0;    // L: height of every window, title line included
  int16_t ownFirstRow = 0;    // first text row of the own window
  int16_t scrollLines = 1;    // S: rows scrolled away past a window's last row
  std::vector<std::string> screenText;  // index 0 = screen row 1; text rows only
  int16_t cursorWindow = 0;   // window the terminal cursor is at; 0 = unknown
  int16_t lastSpeaker = 0;    // ASCII callers: window whose text was shown last
  bool labelsOff = false;     // no speaker labels while the typist changes
  int16_t wrapWindow = 0;     // window of the line break in progress
  int16_t wrapMode = 0;       // 1 wrap, 2 line end
  std::string carriedWord;
  bool layoutChanged = false; // a member came or went: rebuild at the next pass
  // Shown once by the next redraw: the name of a member who left and why
  // (" has just left", or the reason of a forced departure).
  std::string departedName;
  std::string departedReason = " has just left";
  bool departedNote = false;
  bool asciiArrivalNote = false;
  int16_t screenSaves = 0;    // local screen saves not yet restored
  // Local cursor (row, column) of every save not yet restored, the latest last.
  std::vector<std::pair<int, int>> savedCursors;
  // When a status message went over the own window's title (0 = none): after about half
  // a minute the title shows whose window it is again.
  int32_t windowReminderTick = 0;
};

}  // namespace gabbler
