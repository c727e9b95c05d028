// The scripted caller's screen model: the door's own output in the three modes (made by
// the real terminal functions), and the ANSI and Avatar forms curses and terminals use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/screen/terminal.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"
#include "tools/caller/screen_model.hpp"

namespace gabbler {
namespace {

using caller::Position;
using caller::ScreenModel;

// 0xC4 is the horizontal line of code page 437. At 79 characters the separator stops one short of
// column 80, where the screen model would wrap.
const std::string sep79(79, '\xC4');

// The door's terminal output, decoded by the caller's screen.
struct DoorScreen {
  // f must stay the first member: door is a reference into it, and members are initialised in the
  // order they are declared.
  test::DoorFixture f;
  Door& door = f.door;
  platform::RecordingLine line;
  ScreenModel screen;

  // The recording line is attached before the mode is announced, so the announcement is recorded
  // too and the first show() feeds it to the screen ahead of any other output. The door keeps the
  // address of this object's line, so a DoorScreen must not be copied.
  explicit DoorScreen(int mode) {
    door.os.line = &line;
    door.session.localMode = false;
    door.session.terminalMode = TerminalMode(mode);
    announceTerminalMode(door);
  }
  // Clearing what was sent makes a later show() feed only the new bytes; fed twice, the same
  // output would be drawn again from wherever the cursor had got to.
  void show() {
    screen.feed(line.sent);
    line.sent.clear();
  }
  // Compares where the door believes the cursor is with where the decoded bytes put it. Call
  // show() first, or the screen lacks the output still waiting in line.sent.
  void expectCursorsAgree() {
    EXPECT_EQ(screen.cursor(), (Position{door.terminal.cursorRow, door.terminal.cursorColumn}));
  }
};

class DoorOutputTest : public ::testing::TestWithParam<int> {};

TEST_P(DoorOutputTest, PlainLinesSeparatorsAndErasingLookAlikeInEveryMode) {
  DoorScreen d(GetParam());
  // The garbage goes straight to the caller's screen, behind the door's back, so the door's own
  // clear has to remove it in each mode.
  d.screen.feed("old garbage\r\nmore");
  clearScreen(d.door);
  printLine(d.door, "Welcome");
  printLine(d.door, "Second line");
  separatorLine(d.door);
  printText(d.door, "abc");
  // Erases the character left of the cursor: "abc" becomes "ab".
  eraseLeft(d.door);
  newLine(d.door);
  printText(d.door, "x");
  d.show();
  EXPECT_EQ(d.screen.text(), "Welcome\nSecond line\n" + sep79 + "\nab\nx");
  d.expectCursorsAgree();
}

TEST_P(DoorOutputTest, PrintLineOnTheLastLineStartsAgainAtTheTop) {
  DoorScreen d(GetParam());
  clearScreen(d.door);
  // 23 lines printed from row 1 leave the cursor on row 24, the last one. The next printLine is
  // expected to clear the screen and begin at row 1, which is why the text below holds none of the
  // numbered lines.
  for (int i = 1; i <= 23; ++i) printLine(d.door, "line " + std::to_string(i));
  EXPECT_EQ(d.door.terminal.cursorRow, 24);
  printLine(d.door, "top again");
  d.show();
  EXPECT_EQ(d.screen.text(), "top again");
  d.expectCursorsAgree();
}

INSTANTIATE_TEST_SUITE_P(Modes, DoorOutputTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                           return std::string(info.param == 0   ? "Ascii"
                                              : info.param == 1 ? "Ansi"
                                                                : "Avatar");
                         });

// Runs for ANSI and Avatar only: an ASCII caller has no cursor positions, as
// AsciiCallerGetsTextWithoutPositions shows.
class PositionedOutputTest : public ::testing::TestWithParam<int> {};

TEST_P(PositionedOutputTest, WindowTitleIsDrawnWhereTheDoorMeantIt) {
  DoorScreen d(GetParam());
  clearScreen(d.door);
  setColour(d.door, 2);
  printAt(d.door, 13, 1, "\xC4");
  // Code 15 is needed before 50 for the ANSI caller: 50 alone gives him foreground 7 on 2 (see the
  // table in DoorColoursTest), and the brightness left by 15 makes it the 15 expected below. For
  // Avatar 50 gives 15 on 2 by itself.
  setColour(d.door, 15);
  setColour(d.door, 50);
  printText(d.door, "Ann Lee");
  setColour(d.door, 20);
  setColour(d.door, 2);
  separatorRun(d.door, 58 - 3 - 3);
  // The literals are split because a hex escape takes every hex digit after it: unsplit, the f of
  // "for" would become part of the character code.
  const std::string label = "ESC\xC4" "for\xC4" "MENU\xC4";
  // The label has 13 characters, so 6 more line characters come first. The whole row is 1 + 7 + 52
  // + 6 + 13 = 79 columns.
  separatorRun(d.door, int(19 - label.size()));
  printText(d.door, label);
  d.show();

  EXPECT_EQ(d.screen.rowTrimmed(13),
            "\xC4" "Ann Lee" + std::string(52 + 19 - label.size(), '\xC4') + label);
  d.expectCursorsAgree();
  const auto& name = d.screen.cell(13, 2);
  EXPECT_EQ(name.fg, 15);
  EXPECT_EQ(name.bg, 2);
  EXPECT_EQ(name.reverse, GetParam() == 1);  // ANSI says it with reverse video
  // Column 9 is the first cell after the name, which fills columns 2 to 8; the title's background
  // must not run on into it.
  EXPECT_EQ(d.screen.cell(13, 9).fg, 2);
  EXPECT_EQ(d.screen.cell(13, 9).bg, 0);
}

TEST_P(PositionedOutputTest, CursorCodesAndBlanksWorkOnTheRightCells) {
  DoorScreen d(GetParam());
  clearScreen(d.door);
  printAt(d.door, 5, 1, "abcdefghij");
  // Printing an empty text only moves the cursor. From column 4 the rest of the row is cleared,
  // leaving "abc".
  printAt(d.door, 5, 4, "");
  clearToEndOfLine(d.door);
  printAt(d.door, 6, 1, "12345");
  // After "12345" the cursor is in column 6; two steps left put it on the 4, which the X replaces.
  cursorLeft(d.door);
  cursorLeft(d.door);
  printText(d.door, "X");
  printAt(d.door, 7, 10, "");
  separatorRun(d.door, 5);
  printAt(d.door, 8, 1, "zzz");
  printAt(d.door, 8, 1, "");
  // The cursor was moved back to column 1, so the whole "zzz" goes.
  blankRest(d.door);
  d.show();

  EXPECT_EQ(d.screen.rowTrimmed(5), "abc");
  EXPECT_EQ(d.screen.rowTrimmed(6), "123X5");
  EXPECT_EQ(d.screen.rowTrimmed(7), std::string(9, ' ') + std::string(5, '\xC4'));
  EXPECT_EQ(d.screen.rowTrimmed(8), "");
  d.expectCursorsAgree();
}

INSTANTIATE_TEST_SUITE_P(Modes, PositionedOutputTest, ::testing::Values(1, 2),
                         [](const auto& info) {
                           return std::string(info.param == 1 ? "Ansi" : "Avatar");
                         });

TEST(DoorColoursTest, EachColourCodeAsTheCallerSeesIt) {
  // Foreground and background are listed per mode because they differ: code 4 shows as 13 to an
  // ANSI caller and as 12 to an Avatar caller.
  struct Case {
    int code;
    int ansiFg, ansiBg;
    int avatarFg, avatarBg;
  };
  // ANSI callers see most colours in the terminal's default colour; Avatar shows them all.
  const std::vector<Case> cases = {
      {2, 2, 0, 2, 0},   {3, 3, 0, 3, 0},   {4, 13, 0, 12, 0},  {5, 7, 0, 5, 0},
      {6, 7, 0, 6, 0},   {9, 7, 0, 9, 0},   {10, 7, 0, 10, 0},  {11, 7, 0, 11, 0},
      {13, 7, 0, 13, 0}, {14, 7, 0, 14, 0}, {15, 15, 0, 15, 0}, {20, 7, 0, 3, 0},
      {50, 7, 2, 15, 2}, {51, 7, 1, 15, 1},
  };
  for (const Case& c : cases) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE("code " + std::to_string(c.code) + " mode " + std::to_string(mode));
      // Each code gets a fresh screen and door, as colours carry over: 50 after 15 would come out
      // as 15 on 2 for ANSI instead of 7 on 2.
      DoorScreen d(mode);
      setColour(d.door, c.code);
      printText(d.door, "x");
      d.show();
      EXPECT_EQ(d.screen.cell(1, 1).fg, mode == 1 ? c.ansiFg : c.avatarFg);
      EXPECT_EQ(d.screen.cell(1, 1).bg, mode == 1 ? c.ansiBg : c.avatarBg);
    }
  }
}

TEST(DoorColoursTest, AsciiCallerGetsTextWithoutPositions) {
  DoorScreen d(0);
  d.screen.feed("junk");
  clearScreen(d.door);
  setColour(d.door, 14);
  // Row 10 and column 20 are ignored in ASCII mode and "here" appears at the top left. cursorLeft
  // still works, so the "E!" starts on the final e and gives "herE!".
  printAt(d.door, 10, 20, "here");
  cursorLeft(d.door);
  printText(d.door, "E!");
  d.show();
  EXPECT_EQ(d.screen.text(), "herE!");
}

// The sysop's local screen and the Avatar caller's screen show the same picture.
TEST(DoorColoursTest, LocalScreenMatchesTheAvatarCallersScreen) {
  DoorScreen d(2);
  // With the local view on, the door draws on the fixture's console as well as sending to the
  // line, so one run of calls gives both pictures.
  d.door.session.localView = true;
  clearScreen(d.door);
  // Two window titles, on rows 1 and 13 (w * 12 + 1).
  for (int w = 0; w < 2; ++w) {
    setColour(d.door, 2);
    printAt(d.door, w * 12 + 1, 1, "\xC4");
    setColour(d.door, 50);
    printText(d.door, w == 0 ? "Bob Ray" : "Ann Lee");
    setColour(d.door, 20);
    setColour(d.door, 2);
    separatorRun(d.door, 52);
  }
  setColour(d.door, 11);
  printAt(d.door, 2, 1, "hello from bob");
  setColour(d.door, 3);
  printAt(d.door, 14, 1, "hi bob");
  // Takes the last b off "hi bob", so the row reads "hi bo!" once the next character is printed.
  eraseLeft(d.door);
  printText(d.door, "!");
  setColour(d.door, 51);
  printAt(d.door, 20, 1, "");
  blankLine(d.door);
  printLine(d.door, " [I]nfoscreen");
  blankRest(d.door);
  setColour(d.door, 14);
  printAt(d.door, 5, 1, "");
  clearToEndOfLine(d.door);
  d.show();

  // Compares 24 rows of 79 columns; column 80 is left out. The ASSERTs stop at the first
  // difference, and the trace names its cell, where EXPECTs could report up to 1896 of them.
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 79; ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
      const platform::Cell local = d.f.console.cell(r, c);
      const caller::ScreenCell remote = d.screen.cell(r, c);
      ASSERT_EQ(local.ch, remote.ch);
      // The console keeps both colours in one byte, the background in the high four bits and the
      // foreground in the low four.
      ASSERT_EQ(local.attr >> 4, remote.bg);
      // The foreground of a blank cannot be seen, so the two screens may differ there; its
      // background still has to match.
      if (local.ch != ' ') {
        ASSERT_EQ(local.attr & 0x0F, remote.fg);
      }
    }
  }
}

// --- the decoder on its own ---

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;  // rows 1.. (trimmed); the others must be empty
  // Where the cursor ends, as row and column counted from 1.
  Position cursor;
};

std::string fill(int n, char c = 'a') { return std::string(size_t(n), c); }

// Each case starts on an empty screen of 24 by 80. The cursor is checked as well as the text,
// because many sequences move it without leaving a visible trace: "ESC[99;99H" prints nothing and
// must stop at 24, 80. Filling column 80 moves the cursor to the next row at once, without waiting
// for another character, so 80 letters end at row 2, column 1.
std::vector<DecodeCase> decodeCases() {
  // Kept as a string of its own so that the digits of sequences such as ESC 7 and ESC 8 are not
  // read as part of the hex escape.
  const std::string e = "\x1b";
  return {
      {"wrap at column 80", fill(85), {fill(80), fill(5)}, {2, 6}},
      {"last column wraps at once", fill(80), {fill(80)}, {2, 1}},
      {"CR LF BS", "ab\rX\nY\b\bZ", {"Xb", "ZY"}, {2, 2}},
      {"BS stops at column 1", "\b\bq", {"q"}, {1, 2}},
      {"FF clears and homes", "abc\r\ndef\fg", {"g"}, {1, 2}},
      {"ESC[2J clears and homes", "abc\r\ndef" + e + "[2Jg", {"g"}, {1, 2}},
      {"position H and f", e + "[3;5Hx" + e + "[2;1fy" + e + "[Hz", {"z", "y", "    x"}, {1, 2}},
      {"position is clamped", e + "[99;99H", {}, {24, 80}},
      {"moves with counts", e + "[5;5H" + e + "[2A" + e + "[3C" + e + "[D" + e + "[Bx",
       {"", "", "", "      x"}, {4, 8}},
      {"moves stop at the edge", e + "[9A" + e + "[9Dx", {"x"}, {1, 2}},
      {"erase to end, start, whole line",
       "abcdef\r\nabcdef\r\nabcdef" + e + "[1;3H" + e + "[K" + e + "[2;3H" + e + "[1K" + e +
           "[3;3H" + e + "[2K",
       {"ab", "   def"}, {3, 3}},
      {"erase below and above",
       "11\r\n22\r\n33\r\n44" + e + "[2;2H" + e + "[J",
       {"11", "2"}, {2, 2}},
      {"erase above", "11\r\n22\r\n33" + e + "[2;1H" + e + "[1J", {"", " 2", "33"}, {2, 1}},
      {"save and restore", "ab" + e + "[s" + e + "[5;5Hx" + e + "[uc" + e + "7" + e + "[9;9H" + e +
                               "8d",
       {"abcd", "", "", "", "    x"}, {1, 5}},
      {"column and row absolute", e + "[3d" + e + "[7Gx", {"", "", "      x"}, {3, 8}},
      {"insert and delete characters", "abcdef" + e + "[1;2H" + e + "[2@" + e + "[1;5H" + e +
                                           "[P",
       {"a  bdef"}, {1, 5}},
      {"erase characters", "abcdef" + e + "[1;2H" + e + "[3X", {"a   ef"}, {1, 2}},
      {"repeat the last character", "x" + e + "[4b", {"xxxxx"}, {1, 6}},
      {"tabs", "a\tb" + e + "[Ic" + e + "[Zd", {"a       b       d"}, {1, 18}},
      {"unknown sequences leave nothing", e + "[?1049h" + e + "(B" + e + "[>c" + e + "[=3h" +
                                              e + "#8" + e + "[1$p" + "ok",
       {"ok"}, {1, 3}},
      {"Avatar moves, clear and goto", "abcdef\x16\x05\x16\x05\x16\x07\x16\x08\x03\x02x\x16\x03y" +
                                           std::string("\x16\x06\x16\x04z"),
       {"abcd", "  y", " x  z"}, {3, 6}},
      {"Avatar repeat", "\x19-\x05|", {"-----|"}, {1, 7}},
      {"Avatar area commands are skipped whole",
       std::string("\x16\x0c\x1f\x02\x02") + "a" + std::string("\x16\x19\x02xy\x03") + "b",
       {"ab"}, {1, 3}},
  };
}

TEST(ScreenModelTest, DecodesTheSequences) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.name);
    ScreenModel s;
    s.feed(c.bytes);
    for (int r = 1; r <= 24; ++r) {
      // Rows past the end of the list are expected to be blank, so stray output anywhere on the
      // screen fails the case.
      std::string want = size_t(r) <= c.rows.size() ? c.rows[size_t(r - 1)] : "";
      EXPECT_EQ(s.rowTrimmed(r), want) << "row " << r << "\n" << s.dump();
    }
    EXPECT_EQ(s.cursor(), c.cursor) << s.dump();
  }
}

// Feeds the same bytes whole and one at a time, which cuts each sequence at every possible place.
// The decoder must therefore keep a half-read sequence between calls of feed.
TEST(ScreenModelTest, SplitSequencesDecodeTheSame) {
  std::string all;
  // The clear after each case also homes the cursor, so the next case starts at the top left of an
  // empty screen.
  for (const DecodeCase& c : decodeCases()) all += c.bytes + "\x1b[2J";
  // Comes after the last clear and leaves coloured cells to compare: ANSI text, Avatar text with
  // attribute 0x1F, and three equals signs from the repeat command.
  all += "\x1b[1;31;44mred\x16\x01\x1fwhite\x19=\x03";
  ScreenModel whole, bytewise;
  whole.feed(all);
  for (char c : all) bytewise.feed(std::string_view(&c, 1));
  for (int r = 1; r <= 24; ++r)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(whole.cell(r, col), bytewise.cell(r, col));
  EXPECT_EQ(whole.cursor(), bytewise.cursor());
}

TEST(ScreenModelTest, LineFeedAtTheBottomScrolls) {
  ScreenModel s(24, 80);
  for (int i = 1; i <= 26; ++i) s.feed("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(s.rowTrimmed(1), "line 4");
  EXPECT_EQ(s.rowTrimmed(23), "line 26");
  EXPECT_EQ(s.rowTrimmed(24), "");
  EXPECT_EQ(s.cursor(), (Position{24, 1}));
  s.feed(fill(80, 'z'));  // the bottom-right cell scrolls at once
  EXPECT_EQ(s.rowTrimmed(23), fill(80, 'z'));
  EXPECT_EQ(s.cursor(), (Position{24, 1}));
}

// The steps build on one another: each starts from the rows the one before left, so none can be
// moved or dropped without working out the later expectations again.
TEST(ScreenModelTest, ScrollRegionsAndLineInsertion) {
  ScreenModel s(10, 20);
  for (int r = 1; r <= 10; ++r) s.feed("\x1b[" + std::to_string(r) + ";1Hrow" + std::to_string(r));
  s.feed("\x1b[3;6r");          // region 3..6, cursor home
  EXPECT_EQ(s.cursor(), (Position{1, 1}));
  // Rows 4 to 6 move up to 3 to 5 and row 6 turns blank; rows 2 and 7, just outside the region,
  // must not change.
  s.feed("\x1b[6;1H\n");        // line feed on the region's bottom scrolls the region only
  EXPECT_EQ(s.rowTrimmed(2), "row2");
  EXPECT_EQ(s.rowTrimmed(3), "row4");
  EXPECT_EQ(s.rowTrimmed(5), "row6");
  EXPECT_EQ(s.rowTrimmed(6), "");
  EXPECT_EQ(s.rowTrimmed(7), "row7");
  s.feed("\x1b[3;1H\x1bM");     // reverse index at the top scrolls down
  EXPECT_EQ(s.rowTrimmed(3), "");
  EXPECT_EQ(s.rowTrimmed(4), "row4");
  // The region has to be reset first, since row 8 lies outside 3 to 6. The old row 8 moves to row
  // 10, and the old rows 9 and 10 fall off the bottom.
  s.feed("\x1b[r\x1b[8;1H\x1b[2L");  // whole screen again; insert two lines at row 8
  EXPECT_EQ(s.rowTrimmed(8), "");
  EXPECT_EQ(s.rowTrimmed(9), "");
  EXPECT_EQ(s.rowTrimmed(10), "row8");
  s.feed("\x1b[1;1H\x1b[M");    // delete the first line
  EXPECT_EQ(s.rowTrimmed(1), "row2");
  EXPECT_EQ(s.rowTrimmed(10), "");
  // After the deletion the top rows are "row2", a blank and "row4", so scrolling by two brings
  // "row4" to row 1.
  s.feed("\x1b[2S");            // scroll up two
  EXPECT_EQ(s.rowTrimmed(1), "row4");
  s.feed("\x1b[T");             // and down one
  EXPECT_EQ(s.rowTrimmed(1), "");
  EXPECT_EQ(s.rowTrimmed(2), "row4");
}

TEST(ScreenModelTest, AnsiColours) {
  // Colours are in the PC's numbering, not ANSI's: red, ANSI 31, is 4, and bold adds 8 to make 12;
  // blue, ANSI 44, is 1. Reverse video is only recorded as a flag and does not swap the two
  // colours, so ESC[5;7;37;42m stays 7 on 2.
  struct Case {
    std::string sgr;
    int fg, bg;
    bool blink, reverse;
  };
  // In "38;5;200;32" the first three numbers belong together and must be skipped as one. Read
  // singly, the 5 would turn blinking on; only the 32 counts and gives 2.
  const std::vector<Case> cases = {
      {"[0;32m", 2, 0, false, false},   {"[1;31;44m", 12, 1, false, false},
      {"[33m", 6, 0, false, false},     {"[1m\x1b[33m", 14, 0, false, false},
      {"[93;105m", 14, 13, false, false}, {"[5;7;37;42m", 7, 2, true, true},
      {"[1;37m\x1b[7;37;42m", 15, 2, false, true},
      {"[1;31m\x1b[m", 7, 0, false, false}, {"[1;31m\x1b[22m", 4, 0, false, false},
      {"[35;46m\x1b[39;49m", 7, 0, false, false},
      {"[38;5;200;32m", 2, 0, false, false},
  };
  for (const Case& c : cases) {
    ScreenModel s;
    // The table leaves out only the first ESC; cases with a second sequence carry its ESC
    // themselves.
    s.feed("\x1b" + c.sgr + "x");
    const auto& cell = s.cell(1, 1);
    EXPECT_EQ(cell.fg, c.fg) << c.sgr;
    EXPECT_EQ(cell.bg, c.bg) << c.sgr;
    EXPECT_EQ(cell.blink, c.blink) << c.sgr;
    EXPECT_EQ(cell.reverse, c.reverse) << c.sgr;
  }
}

TEST(ScreenModelTest, AvatarAttributesAndClear) {
  ScreenModel s;
  // Attribute 0x1E is background 1 and foreground 14. ^V^B then adds blinking and keeps both
  // colours.
  s.feed("\x16\x01\x1e" "a\x16\x02" "b");
  EXPECT_EQ(s.cell(1, 1), (caller::ScreenCell{'a', 14, 1, false, false}));
  EXPECT_EQ(s.cell(1, 2), (caller::ScreenCell{'b', 14, 1, true, false}));
  // The top bit of an attribute means blinking, not a bright background: 0x8F is blinking 15 on 0.
  s.feed("\x16\x01\x8f" "c");
  EXPECT_EQ(s.cell(1, 3), (caller::ScreenCell{'c', 15, 0, true, false}));
  s.feed("\x0c" "d");  // ^L: clear, home, cyan
  EXPECT_EQ(s.cell(1, 1), (caller::ScreenCell{'d', 3, 0, false, false}));
  EXPECT_EQ(s.rowTrimmed(1), "d");
}

TEST(ScreenModelTest, ControlBytesAndTheFontSwitch) {
  ScreenModel s;
  s.feed("\x04\x07");  // a diamond glyph; the bell rings
  EXPECT_EQ(s.cell(1, 1).ch, 4);
  EXPECT_EQ(s.bells(), 1);
  // In the PC font ^Y and ^V are pictures (curses draws arrows with them), not Avatar.
  s.feed("\x1b[11m\x19\x16\x18\x1b[10m\x19z\x02");
  EXPECT_EQ(s.textAt(1, 2, 3), "\x19\x16\x18");
  EXPECT_EQ(s.textAt(1, 5, 2), "zz");
  ScreenModel plain;
  plain.decodeAvatar = false;
  plain.decodeAnsi = false;
  // With both decoders off even ESC is put on the screen as a character.
  plain.feed("\x16\x19\x1b");
  EXPECT_EQ(plain.textAt(1, 1, 3), "\x16\x19\x1b");
}

TEST(ScreenModelTest, Utf8IsMappedBackToCodePage437) {
  ScreenModel s;
  s.utf8 = true;
  // The snowman has no place in code page 437 and becomes a question mark, still taking one cell,
  // so the x lands in column 5.
  s.feed("\xe2\x94\x80\xe2\x96\x91\xc3\xa9\xe2\x98\x83x");  // ─ ░ é ☃ x
  EXPECT_EQ(s.textAt(1, 1, 5), "\xC4\xB0\x82?x");
  s.feed("\xe2\x94");  // cut in the middle of a sequence
  s.feed("\x80");
  EXPECT_EQ(s.cell(1, 6).ch, 0xC4);
  ScreenModel raw;
  raw.feed("\xC4\xB0");
  EXPECT_EQ(raw.textAt(1, 1, 2), "\xC4\xB0");  // code page 437 bytes stay bytes
}

TEST(ScreenModelTest, AnswersCursorPositionRequests) {
  ScreenModel s;
  s.feed("\x1b[5;7H\x1b[6n");
  EXPECT_EQ(s.takeReplies(), "\x1b[5;7R");
  // Taking the replies empties the store, so an answer cannot be sent twice.
  EXPECT_EQ(s.takeReplies(), "");
}

TEST(ScreenModelTest, FindsTextAndDumpsTheScreen) {
  ScreenModel s(5, 20);
  s.feed("\x1b[3;4Hneedle\x1b[?25l");
  EXPECT_EQ(s.find("needle"), (Position{3, 4}));
  EXPECT_FALSE(s.find("haystack"));
  EXPECT_FALSE(s.cursorVisible());
  // dump() frames each row with bars at its full width: 3 blanks, 6 letters and 11 blanks make the
  // 20 columns.
  EXPECT_NE(s.dump().find("|   needle           |"), std::string::npos);
  // text() keeps the empty rows above the text, so row numbers can be counted, but drops those
  // below it.
  EXPECT_EQ(s.text(), "\n\n   needle");
}

}  // namespace
}  // namespace gabbler
