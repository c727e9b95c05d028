/*
 * Asks everything about paging the sysop: the hours per day, a command or tune to run, limits and
 * a holiday message. Later questions depend on earlier answers, above all on pageShellEnabled and
 * on whether the command contains *S. forceShellPage follows at the end whether or not paging is
 * allowed, and shows itself only for Remote Access.
 */
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

#include "common/bytes.hpp"

namespace gabbler {

namespace {

// A paging time is kept as five characters; one that sorts outside "00:00" to "24:00" is
// replaced by the given bound.
std::string pagingTime(const std::string& answer, const char* replacement) {
  // The comparison is by characters, so hours need two digits. "08:30" lies between the bounds and
  // stays, while "9:30" sorts after "24:00" because '9' is greater than '2', and is replaced.
  std::string t = padText(answer, 5);
  if (t < "00:00" || t > "24:00") t = replacement;
  return t;
}

void askPagingHours(Setup& s) {
  // The seven days take rows 14 to 20, below the first question on row 12 and above the status
  // box. The same index selects the hours and the weekday name.
  for (int day = 0; day < 7; ++day) {
    PageHours& hours = s.config.pageHours[size_t(day)];
    const int row = 14 + day;
    std::string from = hours.from;
    gotoPosition(s, row, 1);
    editField(s, "Paging allowed from (HH:MM) on " + s.weekdayNames[size_t(day)] + ": ", from, 5,
              CharClass::text);
    std::string until = hours.until;
    // With a nine-letter day name the first prompt takes 42 columns and its field 5, up to column
    // 47, so column 49 is free.
    gotoPosition(s, row, 49);
    editField(s, " until ", until, 5, CharClass::text);
    // Bad times are replaced, not asked again: a bad start becomes the beginning of the day and a
    // bad end the end of it. If both are bad, paging is allowed all day.
    hours.from = pagingTime(from, "00:00");
    hours.until = pagingTime(until, "24:00");
  }
}

}  // namespace

void pagingPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  c.pagingAllowed = int16_t(askNumber(
      s,
      {"Users may page you between the hours you set for every day. Two equal",
       "times mean no paging that day, 00:00 to 24:00 means all day.", "",
       "0 = No Paging, 1 = Paging allowed (between restricted hours)"},
      12, "Allow users to page you : ", 1, c.pagingAllowed, {0, 1, Empty::refused}));
  // With paging off, all the settings in this block keep their stored values.
  if (c.pagingAllowed == 1) {
    askPagingHours(s);

    drawPageFrame(s);
    c.pageShellEnabled = int16_t(askNumber(
        s,
        {"A command can be run through the shell when a user pages you (on every",
         "line), for example a player for a tune on the sound card.", "",
         "0 = No, play the tune on the speaker,  1 = Yes, run a command"},
        11, "Do you want to shell to dos when paging: ", 1, c.pageShellEnabled,
        {0, 1, Empty::refused}));
    if (c.pageShellEnabled == 1) {
      // Commands keep their case: programs and paths are case-sensitive here.
      c.pageShellCommand = askText(
          s,
          {"The command: *S becomes a tune file picked at random, *N the name of",
           "the user, *R the reason for the chat and *L the line number."},
          21, "Shell : ", 60, c.pageShellCommand, {0});
    }

    drawPageFrame(s);
    // Both tests are needed: pageShellCommand keeps its old text when the shell is switched off,
    // so a *S in it counts only while pageShellEnabled is 1. The command may also be empty, and
    // then it picks no tune.
    const bool shellPicksTune =
        c.pageShellEnabled == 1 && c.pageShellCommand.find("*S") != std::string::npos;
    const std::string_view tuneHelp[2] = {
        shellPicksTune ? "The directory (or file) the tune for *S is picked from. Put only files"
                       : "The tune to play: the sample tune GABBLER.RAM, or a directory of tunes",
        shellPicksTune ? "there that your sound card can play."
                       : "from which one is picked at random."};
    std::string tune = askText(s, {tuneHelp[0], tuneHelp[1]}, 10, "Path & File or Directory : ", 40, c.pageTunePath, {1});
    // An answer without a dot is taken as a directory: "TUNES" is stored as "TUNES/", while
    // "GABBLER.RAM" stays a file name.
    c.pageTunePath = tune.find('.') == std::string::npos ? withSlash(tune) : tune;

    // Skipped when a command is run instead; the settings inside then keep their values.
    if (c.pageShellEnabled == 0) {
      c.flashLockLeds = int16_t(askNumber(
          s,
          {"The Num Lock and Scroll Lock lights can flash while a user pages you.", "",
           "0 = No flashing lockleds, 1 = Yes, flash lockleds for attention"},
          19, "Flash Lockleds when a user is paging: ", 1, c.flashLockLeds, {0, 1, Empty::refused}));
      drawPageFrame(s);
      c.tuneMaxSeconds = int16_t(askNumber(
          s, {"A long tune can be cut short.", "", "0 = Play song normally, xx = limit tune to xx seconds"},
          11, "Maximum time for a tune to play: ", 3, c.tuneMaxSeconds, {0, INT16_MAX, Empty::refused}));
      c.maxPagesPerUser = int16_t(askNumber(
          s, {"After this many pages a user gets a short message and you are not paged."}, 16,
          "Maximum number of times a user can page you: ", 2, c.maxPagesPerUser,
          {0, INT16_MAX, Empty::refused}));
    }

    drawPageFrame(s);
    c.holidayMode = int16_t(askNumber(
        s,
        {"When you are away for a while, paging is switched off and users who",
         "page you get a message instead.", "",
         "0 = No Holiday, Normal Paging  1 = Holiday, PAGING OFF with message"},
        12, "Are you going to be away: ", 1, c.holidayMode, {0, 1, Empty::refused}));
    // The message is asked only while holiday mode is on, and must then have at least one
    // character.
    if (c.holidayMode == 1) {
      c.holidayMessage = askText(
          s,
          {"The message for users who page you.",
           "DON'T forget to turn this to OFF when you return....."},
          19, "Message to Pager: ", 60, c.holidayMessage, {1});
    }
  }
  forceShellPage(s);
}

void forceShellPage(Setup& s) {
  // Returns before drawing, so that for other BBS types the caller's screen stays as it is.
  if (!isBbs(s.config, BbsType::remoteAccess)) return;
  drawPageFrame(s);
  s.config.forceShellCommand = askText(
      s,
      {"The command Remote Access runs for a user who is forced into a chat.",
       "The letter after /# (or /%) is the chat he joins.", "",
       "For RA V2 the *C and /C should NOT be entered!"},
      13, "Shell-7 from text: ", 60, s.config.forceShellCommand, {1});
}

}  // namespace gabbler
