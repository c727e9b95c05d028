/*
 * Asks for the general settings: time-out, logging, directories, names, extra character zones,
 * typing buffer and spy mode. Most questions go through askNumber or askText, which repeat until
 * the answer fits; the zones go through askZone, which clamps instead. Answers are stored in
 * s.config at once, and only the spy directory depends on an earlier answer.
 */
#include <algorithm>

#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

// Lets through whatever fits 16 bits, because askZone brings the number into range itself. An
// empty field counts as 0.
constexpr NumberRule noRule{INT16_MIN, INT16_MAX, Empty::meansZero};

// A zone is edited as its first and last accepted code and stored as the codes just
// outside it.
void askZone(Setup& s, int row, const char* prompt, int16_t& below, int16_t& above) {
  // No zone is stored as below 0. Without this step the field would show 1 as the first code; with
  // -1 and 1 both fields show 0, the number the help gives for skipping.
  if (below <= 0) {
    below = -1;
    above = 1;
  }
  const int64_t from = askNumber(s, {}, row, prompt, 3, below + 1, noRule);
  // Both zone prompts are 29 characters long with a field of 3, so they end at column 32. The
  // second field is edited directly because askNumber puts its prompt in column 1.
  gotoPosition(s, row, 37);
  std::string text = fieldText(above - 1);
  editField(s, " to Ascii : ", text, 3, CharClass::digits);
  const int64_t to = std::clamp<int64_t>(fieldNumber(text), INT16_MIN, INT16_MAX);
  // Codes 128 to 165 are stored as 127 and 166. Two zeros become 0 and 1, with no code in between,
  // so the zone is empty. An upper limit of 256 for the second number lets 255 be the last
  // accepted code; a typed 999 ends there too.
  below = int16_t(std::clamp<int64_t>(from - 1, 0, 255));
  above = int16_t(std::clamp<int64_t>(to + 1, 1, 256));
}

}  // namespace

void variousOptionsPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  c.inactivityTimeout = int16_t(askNumber(
      s,
      {"Seconds a user may go without typing before he is warned, and then",
       "disconnected (DTR is dropped)."},
      9, "Inactivity time-out in seconds  : ", 3, c.inactivityTimeout, {0, 999, Empty::meansZero}));
  c.logFile = askText(
      s,
      {"The logfile of Gabbler: a file name (in the directory of the line) or a",
       "full path. *N in it becomes the line number, so that every line can",
       "have a logfile of its own."},
      16, "Logfile for Gabbler : ", 45, c.logFile, {1});
  c.logMode = int16_t(askNumber(s, {"Logmode is one of two (1 = Frontdoor, 2 = RA-Expanded)"}, 21,
                                "Logmode   : ", 1, c.logMode, {1, 2, Empty::refused}));

  drawPageFrame(s);
  c.tempDir = askText(s, {"Directory where Gabbler keeps its temporary files."}, 8,
                      "Tempdirectory for Gabbler : ", 40, c.tempDir, {1, Slash::appended});
  c.defaultSubject =
      askText(s, {"The subject of a new chat when the user who starts it doesn't give one."}, 14,
              "Subject if user doesn't give one: ", 40, c.defaultSubject, {1});

  drawPageFrame(s);
  c.useHandles = int16_t(askNumber(
      s,
      {"Gabbler can use the handle (alias) of a user instead of his real name,",
       "where the BBS gives it: Remote Access, Opus, and the BBSs whose",
       "DORINFO1.DEF is read.", "", "0 = Use real names, 1 = Use handles"},
      11, "Use Handles: ", 1, c.useHandles, {0, 1, Empty::refused}));
  // The help is shown once for both zones. The zone prompts pass no help of their own, so showHelp
  // does not clear the screen between rows 20 and 21.
  showHelp(s,
           {"Two zones of extra characters users may type besides the normal ones:",
            "give the first and the last ascii code of each zone. Use 0 to Skip.",
            "Codes below 32 are control codes and better left out."},
           20);
  askZone(s, 20, "First CharZone from Ascii  : ", c.charZone1Below, c.charZone1Above);
  askZone(s, 21, "Second CharZone from Ascii : ", c.charZone2Below, c.charZone2Above);

  drawPageFrame(s);
  // The lowest value is 1 and an empty field is refused, so the buffer size can't become 0.
  c.quickTypeBuffer = int16_t(askNumber(
      s,
      {"The characters a user types are collected and written to the .CHT files",
       "in small packages, which saves many file accesses.", "",
       "This buffer can range from 1 (no buffering) to 15 characters. Default",
       "is five characters."},
      14, "QuickType Buffermax : ", 2, c.quickTypeBuffer, {1, 15, Empty::refused}));

  drawPageFrame(s);
  c.spyMode = int16_t(askNumber(
      s,
      {"You can log every chat to a file CHAT_?.TXT, ? being the letter of the",
       "chat.", "", "0 = Disable Spymode,  1 = Enable Spymode"},
      12, "Enable Spy-Mode : ", 1, c.spyMode, {0, 1, Empty::meansZero}));
  // With spy mode off the directory is not asked and stays stored.
  if (c.spyMode == 1) {
    c.spyDir = askText(s, {"Directory for the spy files; empty for the Gabbler directory."}, 17,
                       "Directory for Spyfiles : ", 45, c.spyDir, {0, Slash::appended});
  }

  drawPageFrame(s);
  c.statsDir = askText(
      s,
      {"Directory where the statistics file GBSTAT.DAT is kept; empty for the",
       "Gabbler directory."},
      14, "Directory for GBSTAT.DAT: ", 45, c.statsDir, {0, Slash::appended});
}

}  // namespace gabbler
