// Paging the sysop: the hours, the refusals, the tune and its steps, the lights, the page
// command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "door/download/gbp_frame.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/page.hpp"
#include "door/paging/page_command.hpp"
#include "door/paging/paging_hours.hpp"
#include "door/paging/tone_frame.hpp"
#include "door/paging/tune.hpp"
#include "door/screen/input.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "door/session/user_lists.hpp"
#include "platform/posix_shell.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using platform::DateTime;

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

// --- paging hours ---

struct HoursCase {
  const char* name;
  const char* from;
  const char* until;
  const char* time;
  bool inside;
};

class PagingHours : public ::testing::TestWithParam<HoursCase> {};

// A shorter text sorts before a longer one that begins with it, so "22:00" lies before "22:00:00".
// The first minute is therefore inside the hours and the last one outside, though the settings
// have no seconds.
TEST_P(PagingHours, ComparesTheTimeAsText) {
  const HoursCase& c = GetParam();
  EXPECT_EQ(withinPagingHours(c.from, c.until, c.time), c.inside);
}

// When the start is later than the end, the hours run over midnight: 23:30:00 is inside by being
// after 22:00, and 00:00:00 by being before 06:00. Equal start and end mean no hours at all, not
// the whole day.
INSTANTIATE_TEST_SUITE_P(
    Cases, PagingHours,
    ::testing::Values(HoursCase{"nightHalfPastEleven", "22:00", "06:00", "23:30:00", true},
                      HoursCase{"nightLastSecond", "22:00", "06:00", "05:59:59", true},
                      HoursCase{"nightUntilMinute", "22:00", "06:00", "06:00:00", false},
                      HoursCase{"nightNoon", "22:00", "06:00", "12:00:00", false},
                      HoursCase{"nightFromMinute", "22:00", "06:00", "22:00:00", true},
                      HoursCase{"nightMidnight", "22:00", "06:00", "00:00:00", true},
                      HoursCase{"dayFromMinute", "09:00", "22:00", "09:00:00", true},
                      HoursCase{"dayLastSecond", "09:00", "22:00", "21:59:59", true},
                      HoursCase{"dayUntilMinute", "09:00", "22:00", "22:00:00", false},
                      HoursCase{"dayBeforeFrom", "09:00", "22:00", "08:59:59", false},
                      HoursCase{"equalAtTheMinute", "10:00", "10:00", "10:00:00", false},
                      HoursCase{"equalWithinTheMinute", "10:00", "10:00", "10:00:30", false},
                      HoursCase{"equalElsewhere", "10:00", "10:00", "15:00:00", false},
                      HoursCase{"wholeDay", "00:00", "23:59", "12:00:00", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct WeekdayCase {
  const char* name;
  int year, month, day;
  int weekday;
};

class Weekday : public ::testing::TestWithParam<WeekdayCase> {};

TEST_P(Weekday, ComesFromTheDate) {
  const WeekdayCase& c = GetParam();
  DateTime d;
  d.year = c.year, d.month = c.month, d.day = c.day;
  d.weekday = -1;  // never used
  EXPECT_EQ(weekdayFromDate(d), c.weekday);
}

// Sunday is 0 and Saturday 6. A year of 94 counts as 1994, whose first day was a Saturday. 1900
// has no leap day, so its 1 March is a Thursday; a plain rule of every fourth year would be one
// day off.
INSTANTIATE_TEST_SUITE_P(
    Cases, Weekday,
    ::testing::Values(WeekdayCase{"firstOf1899", 1899, 1, 1, 0}, WeekdayCase{"firstOf2100", 2100, 1, 1, 5},
                      WeekdayCase{"leapDay2000", 2000, 2, 29, 2}, WeekdayCase{"march1900", 1900, 3, 1, 4},
                      WeekdayCase{"twoDigitYear", 94, 1, 1, 6}, WeekdayCase{"sunday", 2026, 3, 1, 0},
                      WeekdayCase{"monday", 2026, 3, 2, 1}, WeekdayCase{"tuesday", 2026, 3, 3, 2},
                      WeekdayCase{"wednesday", 2026, 3, 4, 3}, WeekdayCase{"thursday", 2026, 3, 5, 4},
                      WeekdayCase{"friday", 2026, 3, 6, 5}, WeekdayCase{"saturday", 2026, 3, 7, 6},
                      WeekdayCase{"newYearsEve", 2026, 12, 31, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// --- tune lines ---

struct TuneCase {
  const char* name;
  std::string line;
  TuneLine::Kind kind;
  int hertz;
  int ticks;
};

class TuneLines : public ::testing::TestWithParam<TuneCase> {};

TEST_P(TuneLines, AreReadByTheirColumns) {
  const TuneCase& c = GetParam();
  const TuneLine t = parseTuneLine(c.line);
  EXPECT_EQ(t.kind, c.kind);
  EXPECT_EQ(t.hertz, c.hertz);
  EXPECT_EQ(t.ticks, c.ticks);
}

using K = TuneLine::Kind;
// A duration is divided by 6 and rounded down: 24 gives 4 ticks, 11 gives 1. Three characters of a
// tone's duration count, so 1000 is read as 100 and gives 16. A second blank leaves the frequency
// empty and moves 440 into the duration: 440 / 6 = 73. Numbers that can't be read or are too large
// become 0. WAIT skips leading blanks, TONE doesn't.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuneLines,
    ::testing::Values(TuneCase{"tone", "TONE 440 24", K::tone, 440, 4},
                      TuneCase{"toneDurationRoundsDown", "TONE 440 11", K::tone, 440, 1},
                      TuneCase{"threeDigitDuration", "TONE 440 1000", K::tone, 440, 16},
                      TuneCase{"toneWithoutNumbers", "TONE", K::tone, 0, 0},
                      TuneCase{"toneWithoutDuration", "TONE 440", K::tone, 440, 0},
                      TuneCase{"toneTwoBlanks", "TONE  440 24", K::tone, 0, 73},
                      TuneCase{"toneGarbage", "TONE 4x0 24", K::tone, 0, 4},
                      TuneCase{"toneHugeFrequency", "TONE 99999999999999999999 24", K::tone, 0, 4},
                      TuneCase{"toneNegative", "TONE -440 -24", K::tone, -440, 0},
                      TuneCase{"toneBelow37", "TONE 20 500", K::tone, 20, 83},
                      TuneCase{"wait", "WAIT 30", K::wait, 0, 5},
                      TuneCase{"waitLeadingBlanks", "WAIT    12 rest", K::wait, 0, 2},
                      TuneCase{"waitWithoutNumber", "WAIT", K::wait, 0, 0},
                      TuneCase{"waitHuge", "WAIT 4000000000", K::wait, 0, 0},
                      TuneCase{"lowerCase", "tone 440 24", K::ignored, 0, 0},
                      TuneCase{"comment", "; my tune", K::ignored, 0, 0},
                      TuneCase{"empty", "", K::ignored, 0, 0},
                      TuneCase{"binary", std::string("TO\0E 440 24", 11), K::ignored, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the page in a chat of two ---

struct Paging : ::testing::Test, test::AnnAndBob {
  Paging() {
    // The default tune: 4 ticks of 440 hertz, 2 ticks of silence and 1 tick of 880 hertz. The
    // tests of tones and frames count on these numbers.
    room.dir.write("GABBLER.RAM", "TONE 440 24\r\nWAIT 12\r\nTONE 880 6\r\n");
    for (test::ChatMember* m : {&ann, &bob}) {
      m->door.config.pageTunePath = room.dir.path() + "GABBLER.RAM";
      m->door.config.messageWritingAllowed = 1;
    }
  }
  bool annSees(const std::string& text) { return ann.view().text().find(text) != std::string::npos; }
  bool bobSees(const std::string& text) {
    // Bob learns what Ann did through events, so the doors must catch up before his screen is
    // read. Ann's own screen needs no such wait.
    room.settle();
    return bob.view().text().find(text) != std::string::npos;
  }
  void setHours(const char* from, const char* until) {
    ann.door.config.pageHours[size_t(ann.door.session.weekday)] = PageHours{from, until};
  }
  // Steps the tune one tick at a time until it ends; gives the number of ticks.
  int playToTheEnd(test::ChatMember& m, int limit = 10000) {
    int ticks = 0;
    // The limit keeps a tune that doesn't end from hanging the test; it then shows as a count of
    // 10000. The step that finds the end counts as a tick too, and with no tune playing the result
    // is 0.
    while (m.door.paging.tunePlaying && ticks < limit) {
      playTuneStep(m.door);
      room.clock.advanceTicks(1);
      ++ticks;
    }
    return ticks;
  }
};

TEST_F(Paging, WithinTheHoursTheTunePlaysAndTheOthersAreTold) {
  ann.door.session.screensDiffer = true;
  pageSysop(ann.door);
  EXPECT_TRUE(ann.door.paging.userPaged);
  EXPECT_TRUE(ann.door.paging.tunePlaying);
  EXPECT_EQ(ann.door.paging.pagesStatistic, 1);
  EXPECT_TRUE(annSees("Playing a tune for the sysop"));
  EXPECT_TRUE(bobSees("is paging the Sysop"));
  EXPECT_NE(ann.console.rowText(1).find(" WANTS CHAT "), std::string::npos);
}

// A step compares the clock with a deadline and returns, so calling it early changes nothing. In
// the recorded tones 0 stands for silence.
TEST_F(Paging, ToneAndWaitAreDeadlinesNotSleeps) {
  pageSysop(ann.door);
  playTuneStep(ann.door);
  EXPECT_EQ(ann.speaker.tones, std::vector<int>{440});
  room.clock.advanceTicks(3);
  playTuneStep(ann.door);  // 24 sixths = 4 ticks: still sounding
  EXPECT_EQ(ann.speaker.tones, std::vector<int>{440});
  room.clock.advanceTicks(1);
  playTuneStep(ann.door);  // over: silence, then the 2-tick pause
  EXPECT_EQ(ann.speaker.tones, (std::vector<int>{440, 0}));
  room.clock.advanceTicks(1);
  playTuneStep(ann.door);
  EXPECT_EQ(ann.speaker.tones.size(), 2u);
  room.clock.advanceTicks(1);
  playTuneStep(ann.door);
  EXPECT_EQ(ann.speaker.tones, (std::vector<int>{440, 0, 880}));
  playToTheEnd(ann);
  EXPECT_EQ(ann.speaker.tones, (std::vector<int>{440, 0, 880, 0}));
  EXPECT_TRUE(ann.door.paging.userPaged);  // the page still waits for the sysop
  EXPECT_TRUE(annSees("You could send a message to the sysop. [ESC-M]"));
}

TEST_F(Paging, TheIdleStepSilencesADueToneAndEndsALongTune) {
  room.dir.write("LONG.RAM", "TONE 440 999\r\nWAIT 999\r\nWAIT 999\r\n");
  ann.door.config.pageTunePath = room.dir.path() + "LONG.RAM";
  ann.door.config.tuneMaxSeconds = 20;
  pageSysop(ann.door);
  playTuneStep(ann.door);
  room.clock.advanceTicks(166);
  idle(ann.door);  // the tone's time is up, even before the input poll comes back
  EXPECT_EQ(ann.speaker.tones, (std::vector<int>{440, 0}));
  EXPECT_TRUE(ann.door.paging.tunePlaying);
  const std::string before = ann.view().text();
  // The limit counts from the start of the tune, not of a line: these 12 seconds go past 20 only
  // together with the 166 ticks the tone has taken.
  room.clock.advanceSeconds(12);
  idle(ann.door);
  EXPECT_FALSE(ann.door.paging.tunePlaying);
  EXPECT_EQ(ann.view().text(), before);  // no suggestion at the time limit
  EXPECT_TRUE(ann.door.paging.userPaged);
}

TEST_F(Paging, TheSysopTypingEndsTheTuneAndAnswersThePage) {
  ann.door.session.localView = true;
  ann.door.config.flashLockLeds = 1;
  keepLockLeds(ann.door);
  ann.door.input.lastTimeCheck = room.clock.ticks();
  pageSysop(ann.door);
  playTuneStep(ann.door);
  ann.console.type("h");
  EXPECT_EQ(pollInput(ann.door), "h");
  EXPECT_FALSE(ann.door.paging.userPaged);
  EXPECT_TRUE(ann.door.input.sysopTyping);
  // The first poll hands over the sysop's key and answers the page; the end of the tune is checked
  // after this second, empty poll.
  EXPECT_TRUE(pollInput(ann.door).empty());
  EXPECT_FALSE(ann.door.paging.tunePlaying);
  EXPECT_EQ(ann.speaker.tones.back(), 0);
  EXPECT_FALSE(annSees("You could send a message"));  // not while the sysop types
}

TEST_F(Paging, AnotherMemberJoiningEndsTheTune) {
  pageSysop(ann.door);
  playTuneStep(ann.door);
  room.join("Cid", "Cole", 3, test::terminal::ansi);
  // Ann's door takes notice of the newcomer while the room settles. The last recorded tone has to
  // be 0, or the speaker would go on sounding.
  room.settle();
  EXPECT_FALSE(ann.door.paging.tunePlaying);
  EXPECT_EQ(ann.speaker.tones.back(), 0);
}

TEST_F(Paging, GbpCallersGetTheToneFramesEvenUnderScrollLock) {
  ann.door.transfer.gbpConnected = true;
  // Scroll Lock silences only the local speaker; the frames for the GBP caller still go out, in
  // the order of the tune.
  ann.console.setKeyboardFlags(platform::keyFlag::scrollLock);
  pageSysop(ann.door);
  EXPECT_TRUE(annSees("Playing a tune for the sysop (and you via GBP)"));
  const int ticks = playToTheEnd(ann);
  EXPECT_TRUE(ann.speaker.tones.empty());
  EXPECT_LE(ticks, 5);  // Scroll Lock: the tones take no time, only the 2-tick pause does
  const std::string& sent = ann.line.sent;
  const size_t first = sent.find(encodeFrame(22, toneFramePayload(440, 4)));
  const size_t second = sent.find(encodeFrame(22, toneFramePayload(880, 1)));
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // Two 16-bit numbers, low byte first: 440 is 0x01B8, sent as B8 01, and 4 ticks are 04 00. The
  // length is given because a zero byte would otherwise end the text.
  EXPECT_EQ(toneFramePayload(440, 4), std::string("\xB8\x01\x04\x00", 4));
}

TEST_F(Paging, BadTuneFilesPlayWhatTheyCan) {
  // Neither tone here may sound or take time: the first frequency is too large and becomes 0, the
  // second is negative. Waiting out the first duration, read as 999, would alone cost 166 ticks.
  std::string tune = "garbage\r\nTONE 99999999999999999 99999\r\nTONE -5 -5\r\nWAIT -100\r\n";
  tune += "TONE 20 500\r\n";  // below 37: no sound, no pause
  tune += std::string(10000, 'T') + "\n";
  // The byte 0x1A doesn't end the file: the tones after it still play.
  tune += std::string("\0\xFF\x1A\r\n", 5);
  tune += "TONE 500 6\nWAIT 99999999999\n";
  tune += std::string(40000, '\x01');  // no line end at all
  tune += "\nTONE 600 6";               // and none at the end of the file
  room.dir.write("BAD.RAM", tune);
  ann.door.config.pageTunePath = room.dir.path() + "BAD.RAM";
  pageSysop(ann.door);
  const int ticks = playToTheEnd(ann);
  EXPECT_FALSE(ann.door.paging.tunePlaying);
  EXPECT_LT(ticks, 20);
  // Only 500 and 600 sound, for 6 / 6 = 1 tick each, and the huge WAIT between them counts as 0.
  // The 83 ticks of the tone at 20 hertz would already break the limit of 20 above.
  EXPECT_EQ(ann.speaker.tones, (std::vector<int>{500, 0, 600, 0}));
}

TEST_F(Paging, AnEmptyOrMissingTuneEndsAtOnce) {
  room.dir.write("EMPTY.RAM", "");
  ann.door.config.pageTunePath = room.dir.path() + "EMPTY.RAM";
  pageSysop(ann.door);
  EXPECT_LE(playToTheEnd(ann), 1);
  std::filesystem::remove(room.dir.path() + "EMPTY.RAM");
  ann.door.session.pagesMade = 1;
  pageSysop(ann.door);
  EXPECT_LE(playToTheEnd(ann), 1);
  EXPECT_TRUE(ann.speaker.tones.empty());
}

TEST_F(Paging, ATuneIsPickedFromADirectory) {
  room.dir.write("TUNES/bell.ram", "TONE 300 6\n");
  room.dir.write("TUNES/Horn.RAM", "TONE 300 6\n");
  room.dir.write("TUNES/.hidden", "TONE 300 6\n");
  ann.door.config.pageTunePath = room.dir.path() + "TUNES/";
  // The test asks that each pick is a valid choice, not that both files turn up. The dot file is
  // passed over. The ending is cut from the name in capitals or small letters, while the path
  // keeps it as it is on disk.
  for (int i = 0; i < 20; ++i) {
    room.clock.advanceTicks(7);
    pickTuneFile(ann.door);
    const std::string& name = ann.door.paging.tuneName;
    EXPECT_TRUE(name == "bell" || name == "Horn") << name;
    EXPECT_EQ(ann.door.paging.tunePathName, room.dir.path() + "TUNES/" + name + (name == "bell" ? ".ram" : ".RAM"));
  }
  // pageSysop picks anew, so either name may appear. A tune from a directory is named to the user,
  // a single file is just "a tune".
  pageSysop(ann.door);
  EXPECT_TRUE(annSees("Playing bell for the sysop") || annSees("Playing Horn for the sysop"));
}

TEST_F(Paging, AnEmptyTuneDirectoryIsAFatalError) {
  std::filesystem::create_directories(room.dir.path() + "TUNES");
  ann.door.config.pageTunePath = room.dir.path() + "TUNES/";
  ann.door.session.logFileName = room.dir.path() + "ANN.LOG";
  // By the time DoorExit leaves pageSysop, the reason is in the log and Ann has given up her
  // channel.
  EXPECT_THROW(pageSysop(ann.door), DoorExit);
  EXPECT_NE(room.dir.read("ANN.LOG").find("No files found in " + room.dir.path() + "TUNES/"), std::string::npos);
  EXPECT_EQ(ann.door.exchange.ownChannel, 0);  // the chat was left on the way out
  EXPECT_FALSE(ann.door.paging.tunePlaying);
}

// --- refusals, in their order ---

struct RefusalCase {
  const char* name;
  bool holiday;
  int maxPages;
  int pagesMade;
  bool outsideHours;
  bool page24Hours;
  bool noPaging;
  const char* message;
  // Also true in cases where no tune plays: the page still stands and is counted, though the user
  // is told that the sysop won't hear it or isn't available.
  bool paged;
};

class PageRefusals : public Paging, public ::testing::WithParamInterface<RefusalCase> {};

// The checks run in the order holiday, number of pages, hours, then the user's own ban. Several
// cases set up later refusals as well, so the message tells which check came first.
TEST_P(PageRefusals, ComeInTheirOrder) {
  const RefusalCase& c = GetParam();
  Configuration& config = ann.door.config;
  config.holidayMode = c.holiday ? 1 : 0;
  config.maxPagesPerUser = int16_t(c.maxPages);
  ann.door.session.pagesMade = c.pagesMade;
  // "21:14:09" sorts after "21:00", which puts the page just outside the hours.
  if (c.outsideHours) setHours("09:00", "21:00");  // the clock says 21:14:09
  ann.door.paging.page24Hours = c.page24Hours;
  ann.door.paging.noPaging = c.noPaging;
  pageSysop(ann.door);
  EXPECT_TRUE(annSees(c.message)) << ann.view().text();
  EXPECT_EQ(ann.door.paging.userPaged, c.paged);
  EXPECT_EQ(ann.door.paging.pagesStatistic, c.paged ? 1 : 0);
  EXPECT_EQ(ann.door.paging.tunePlaying, std::string(c.message) == "Playing a tune for the sysop");
}

// With 3 pages of 3 made the next is refused, while 8 of 9 still leaves one. Leave to page at any
// hour skips the hours check but not the ban: with both set, the answer is that the sysop isn't
// available.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageRefusals,
    ::testing::Values(
        RefusalCase{"holidayFirst", true, 0, 5, true, false, true, "I am on VACATION, try again next week!", false},
        RefusalCase{"noPagesAllowed", false, 0, 0, false, false, false, "No more pages allowed, sorry", false},
        RefusalCase{"pagesUsedUp", false, 3, 3, true, false, true, "No more pages allowed, sorry", false},
        RefusalCase{"outsideTheHours", false, 9, 2, true, false, true,
                    "Outside paging hours, only visual attraction used", true},
        RefusalCase{"anyHourButNotAllowed", false, 9, 0, true, true, true, "Sorry, sysop is not available", true},
        RefusalCase{"notAllowed", false, 9, 0, false, false, true, "Sorry, sysop is not available", true},
        RefusalCase{"anyHour", false, 9, 8, true, true, false, "Playing a tune for the sysop", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Paging, ASecondPageWhileTheTunePlaysIsRefused) {
  // Without the local view the request appears as plain lines on the console, which the test then
  // looks for as whole lines.
  ann.door.session.localView = false;
  ann.door.paging.pageReason = "need help";
  ann.door.session.logFileName = room.dir.path() + "ANN.LOG";
  pageSysop(ann.door);
  pageSysop(ann.door);
  EXPECT_TRUE(annSees("You're already paging, don't try to fool me"));
  EXPECT_EQ(ann.door.paging.pagesStatistic, 1);
  EXPECT_TRUE(contains(ann.console.lines, "> CHAT REQUESTED, START YOUR OWN GABBLER or PRESS ALT-D to Chat"));
  EXPECT_TRUE(contains(ann.console.lines, "> REASON : need help"));
  EXPECT_TRUE(contains(ann.console.lines, bulletPrefix + "User paged the Sysop"));
  EXPECT_NE(room.dir.read("ANN.LOG").find("PageReason: need help"), std::string::npos);
}

TEST_F(Paging, TheUserListsDecideOutsideTheHours) {
  ann.door.session.page24File = room.dir.path() + "GB24PAGE.CTL";
  ann.door.session.noPageFile = room.dir.path() + "gbnopage.ctl";
  room.dir.write("GB24PAGE.CTL", "ann_archer\r\n");
  room.dir.write("gbnopage.ctl", "ann archer");
  // Case doesn't matter in a name, and a blank in the list equals an underscore: "ann_archer"
  // matches ANN_ARCHER here, and "cid cole" matches CID_COLE below.
  readUserControlFiles(ann.door, "ANN_ARCHER");
  setHours("01:00", "02:00");
  pageSysop(ann.door);
  EXPECT_TRUE(ann.door.paging.tunePlaying);  // listed in both: he pages at any hour

  test::ChatMember& cid = room.join("Cid", "Cole", 3, test::terminal::ansi);
  cid.door.config.bbsType = 4;
  cid.door.session.bbsEnvDir = room.dir.path() + "SBBS/";
  cid.door.session.noPageFile = room.dir.path() + "gbnopage.ctl";
  // gbnopage.ctl names only Ann, so Cid's refusal has to come from this list in the BBS directory.
  // The binary line before his name must not stop the reading, and the blanks round the name don't
  // count.
  room.dir.write("SBBS/noyell.ctl", std::string("\x01\xFF binary\r\n  cid cole  \r\n"));
  readUserControlFiles(cid.door, "CID_COLE");
  cid.door.config.pageTunePath = room.dir.path() + "GABBLER.RAM";
  pageSysop(cid.door);
  EXPECT_TRUE(cid.door.paging.noPaging);
  EXPECT_NE(cid.view().text().find("Sorry, sysop is not available"), std::string::npos);
}

// --- the page command through a real shell ---

struct PageShell : Paging {
  platform::PosixShell shell{[] { return -1; }};
  PageShell() {
    // The command records its arguments, one a line.
    room.dir.write("record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n");
    // The command starts the script by its path, which needs the right to execute.
    std::filesystem::permissions(room.dir.path() + "record.sh", std::filesystem::perms::owner_all);
    ann.door.os.shell = &shell;
    ann.door.settings.pageShell = true;
    ann.door.config.pageShellCommand =
        "OUT=" + room.dir.path() + "ARGS.TXT " + room.dir.path() + "record.sh *S *N *L *R *N";
  }
  std::string arguments() { return room.dir.read("ARGS.TXT"); }
};

TEST_F(PageShell, PlaceholdersAreReplacedOnceWithBlanksAsUnderscores) {
  ann.door.session.fullName = "Ann  Archer";
  pageSysop(ann.door);
  // One argument a line: tune path, name, line number, reason, and the second *N as typed. Two
  // blanks in the name give two underscores. The empty reason gets a standard text, which is kept
  // in pageReason too.
  EXPECT_EQ(arguments(), room.dir.path() + "GABBLER.RAM\nAnn__Archer\n1\n[No_Reason_Specified]\n*N\n");
  EXPECT_EQ(ann.door.paging.pageReason, "[No_Reason_Specified]");
  EXPECT_TRUE(ann.door.paging.userPaged);
  // The command takes the place of the tune, so the suggestion to send a message comes without any
  // tune steps.
  EXPECT_FALSE(ann.door.paging.tunePlaying);
  EXPECT_NE(ann.line.sent.find("You could send a message to the sysop. [ESC-M]"), std::string::npos);
  room.settle();
  EXPECT_NE(bob.line.sent.find("shelled to DOS"), std::string::npos);
}

// Events 10, 11 and 7 go to the other member back to back. Each waits until he has
// emptied his record (he looks about every 22 ticks, the sender again after 36): the
// sender pauses quietly, tells nobody that he "is not responding", and the other member
// gets all three, in order.
TEST_F(PageShell, TheEventsAroundTheCommandReachTheOthersInOrderWithoutComplaint) {
  std::vector<int> codes;
  const int32_t before = room.clock.ticks();
  // The events found waiting in Bob's record, in turn.
  auto look = [&] {
    // NOTIFY.CHT holds two bytes for each channel, and channels count from 1, so channel 2 starts
    // at byte 2. The first byte is the event code, 0 once the member has emptied his record.
    const uint8_t waiting = uint8_t(room.dir.read("NOTIFY.CHT")[size_t(bob.door.exchange.ownChannel - 1) * 2]);
    // One event can be seen on many looks, so a code is noted only when it differs from the last.
    // The same event twice in a row would count once; the three expected here all differ.
    if (waiting != 0 && (codes.empty() || codes.back() != waiting)) codes.push_back(waiting);
  };
  // Bob's door doesn't run by itself: while Ann waits, this hook lets him empty his record. The
  // look comes first because polling takes the event away.
  ann.idle.hook = [&] {  // Bob's door runs on meanwhile
    look();
    pollEvents(bob.door);
  };
  ann.door.session.localView = false;  // the sysop would see a complaint on the local screen
  pageSysop(ann.door);
  // From here on Bob polls only when the room settles, so the last event is still in his record
  // for the final look.
  ann.idle.hook = nullptr;
  look();
  // One quiet pause of 36 ticks for each of the two events that found the record full.
  EXPECT_LE(room.clock.ticks() - before, 2 * 36 + 2);
  room.settle();
  EXPECT_EQ(codes, (std::vector<int>{event::shelled, event::backFromShell, event::pagingSysop}));
  const std::string bobSaw = bob.line.sent;
  const size_t shelled = bobSaw.find("shelled to DOS"), back = bobSaw.find("returned from his shell to DOS"),
               paging = bobSaw.find("is paging the Sysop");
  ASSERT_NE(shelled, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  ASSERT_NE(paging, std::string::npos);
  EXPECT_LT(shelled, back);
  EXPECT_LT(back, paging);
  EXPECT_EQ(ann.line.sent.find("not responding"), std::string::npos);
  for (int row = 1; row <= ann.console.rows(); ++row)
    EXPECT_EQ(ann.console.rowText(row).find("not responding"), std::string::npos) << row;
}

TEST_F(PageShell, AHostileReasonArrivesAsOneLiteralArgument) {
  // This file must not appear: its presence would show that the shell had run part of a reason or
  // a name.
  const std::string pwned = room.dir.path() + "pwned";
  // Blanks become "_", so the dangerous ones need none.
  const std::vector<std::string> reasons = {"x; touch " + pwned, "x;>" + pwned, "$(touch${IFS}" + pwned + ")",
                                            "`>" + pwned + "` it's \"quoted\" \\ *", "$(id)"};
  for (const std::string& reason : reasons) {
    ann.door.paging.pageReason = reason;
    ann.door.session.fullName = "O'Brien $(touch " + pwned + ")";
    ann.door.paging.userPaged = false;
    pageSysop(ann.door);
    const std::string expected = room.dir.path() + "GABBLER.RAM\nO'Brien_$(touch_" + pwned + ")\n1\n" +
                                 replaceAll(reason, " ", "_") + "\n*N\n";
    // "$(id)" makes no file, so it's this exact comparison that would show it had been run. An
    // extra line would mean that a value was split into two arguments.
    EXPECT_EQ(arguments(), expected) << reason;
    EXPECT_FALSE(std::filesystem::exists(pwned)) << reason;
  }
}

// --- lights ---

TEST(LockLights, FlashInTurnsAndComeBackAsTheyWere) {
  test::DoorFixture f;
  using namespace platform::keyFlag;
  // The bit 0x40 takes no part in the flashing and has to come through each change untouched.
  f.console.setKeyboardFlags(numLock | 0x40);
  keepLockLeds(f.door);
  flashLockLights(f.door);
  EXPECT_EQ(f.console.keyboardFlags(), scrollLock | 0x40);
  flashLockLights(f.door);  // not two ticks yet
  EXPECT_EQ(f.console.keyboardFlags(), scrollLock | 0x40);
  f.clock.advanceTicks(2);
  flashLockLights(f.door);
  EXPECT_EQ(f.console.keyboardFlags(), numLock | 0x40);
  f.clock.advanceTicks(2);
  f.console.setKeyboardFlags(numLock | 0x40 | 0x08);  // Alt held: no change
  flashLockLights(f.door);
  EXPECT_EQ(f.console.keyboardFlags(), numLock | 0x40 | 0x08);
  f.console.setKeyboardFlags(scrollLock);
  keepLockLeds(f.door);
  // The second call puts back the lock light found by the first, not the one now on. The 0x40 that
  // was set at that time doesn't return with it.
  EXPECT_EQ(f.console.keyboardFlags(), numLock);
}

TEST(LockLights, EveryAnswerRestoresThemAndEndsThePage) {
  test::DoorFixture f;
  f.door.config.flashLockLeds = 1;
  keepLockLeds(f.door);
  f.door.paging.userPaged = true;
  // The lights were off when they were kept. Scroll Lock stands for a flash in progress, which the
  // answer has to switch off again.
  f.console.setKeyboardFlags(platform::keyFlag::scrollLock);
  answerPage(f.door);
  EXPECT_FALSE(f.door.paging.userPaged);
  EXPECT_EQ(f.console.keyboardFlags(), 0);
}

// --- the page command ---

struct CommandCase {
  const char* name;
  std::string commandTemplate;
  PageCommandValues values;
  std::string command;
};

class PageCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PageCommand, ReplacesEachPlaceholderOnce) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(buildPageCommand(c.commandTemplate, c.values), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCommand,
    ::testing::Values(
        CommandCase{"all", "play *S *N *L *R", {"/t/a.ram", "John Doe", 3, "need help"},
                    "play '/t/a.ram' 'John_Doe' 3 'need_help'"},
        CommandCase{"secondStaysAsTyped", "x *N *N *L*L", {"/t", "John Doe", 12, ""}, "x 'John_Doe' *N 12*L"},
        CommandCase{"noReason", "x *R", {"", "", 1, ""}, "x '[No_Reason_Specified]'"},
        CommandCase{"valuesAreNotSearched", "x *S *N *L *R", {"/t/*N", "*L *R", 4, "*S"},
                    "x '/t/*N' '*L_*R' 4 '*S'"},
        CommandCase{"quotesInside", "x *R", {"", "", 1, "it's"}, "x 'it'\\''s'"},
        CommandCase{"noPlaceholders", "beep", {"/t", "A", 1, "r"}, "beep"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabbler
