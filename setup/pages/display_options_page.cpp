/*
 * Asks how chat windows look and scroll, on two screens of two questions, and stores the answers
 * in s.config. Nothing here depends on another answer, so the questions always run from first to
 * last.
 */
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

void displayOptionsPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  // The range starts at 32 because lower ASCII codes are control characters, and an empty field is
  // asked again.
  c.separatorChar = int16_t(askNumber(
      s,
      {"The ascii code of the horizontal line between the chat windows. When",
       "users see odd characters instead of a line (no extended characters in",
       "their terminal), try 45.", "", "Should be a proper ascii-key-code, advised = 196"},
      12, "Horizontal-line ascii-code      : ", 3, c.separatorChar, {32, 255, Empty::refused}));
  c.scrollPercent = int16_t(askNumber(
      s,
      {"The part of a chat window that scrolls away when the writer passes its",
       "last line.", "Should be between 0 and 100, advised = 70"},
      19, "Percentage                      : ", 3, c.scrollPercent, {1, 100, Empty::refused}));

  drawPageFrame(s);
  // The field length of 3 limits what can be typed; INT16_MAX only keeps the int16_t conversion in
  // range.
  c.screenLines = int16_t(askNumber(
      s,
      {"Screen lines of a user when neither the BBS nor the command line tells.",
       "Should be 12 or higher, normally 24"},
      9, "Default number of screenlines   : ", 3, c.screenLines, {12, INT16_MAX, Empty::refused}));
  // An empty field passes as 0 here, which selects all cyan.
  c.multiColor = int16_t(askNumber(
      s,
      {"All chat windows in cyan, or a colour of its own for every window (the",
       "user's own text stays cyan).", "", "Use 0 for all cyan, 1 for colors"},
      18, "Use different textcolors per user : ", 1, c.multiColor, {0, 1, Empty::meansZero}));
}

}  // namespace gabbler
