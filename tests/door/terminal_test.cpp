// Terminal output: the caller's bytes of every code in the three modes, the tracked
// cursor and colours, the local picture, and the print operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/screen/terminal.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

std::string esc(const std::string& s) { return "\x1b" + s; }
// Takes ints because values such as 0xC4 would be a narrowing error in a braced list of signed
// char. Appending one by one also keeps a zero byte, which a C string would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// 79 and not 80, so that a full line leaves the last column of an 80-column row untouched.
const std::string sep79(79, '\xC4');
const std::string blank79(79, ' ');
const std::string crlf = "\r\n";

// The numbers are those of TerminalMode, as useMode casts them directly.
enum Mode { ascii = 0, ansi = 1, avatar = 2 };

struct TerminalTest : ::testing::Test {
  test::DoorFixture f;
  Door& door = f.door;
  platform::RecordingLine line;

  // A remote caller with 24 lines, the local view off and 25 local rows. Tests that draw on the
  // console have to switch localView on themselves.
  TerminalTest() {
    door.os.line = &line;
    door.session.localMode = false;
    door.session.localView = false;
    door.session.userScreenLines = 24;
    door.session.localRows = 25;
  }

  // The mode flags in the terminal state follow only when announceTerminalMode runs, so setting
  // the session's field alone would change nothing. Clearing the line last lets each check begin
  // with an empty record.
  void useMode(int mode) {
    door.session.terminalMode = TerminalMode(mode);
    announceTerminalMode(door);
    line.sent.clear();
  }
  // Changes only the tracked position. Nothing is sent or drawn, so a test can start anywhere
  // without bytes to subtract.
  void cursorAt(int row, int column) {
    door.terminal.cursorRow = row;
    door.terminal.cursorColumn = column;
  }
  void expectCursor(int row, int column) {
    EXPECT_EQ(door.terminal.cursorRow, row);
    EXPECT_EQ(door.terminal.cursorColumn, column);
  }
  platform::Cell cell(int row, int column) { return f.console.cell(row, column); }
};

// One code, from the cursor at (5, 10) in colour 7 on 0 with a fill of 5.
struct CodeCase {
  int code;
  std::string ansiBytes, avatarBytes, asciiBytes;
  int colour, background;  // afterwards
  int row, column;         // afterwards
};

// AVATAR colours are 22, 1 and an attribute of background * 16 + colour: code 50 gives 2 * 16 + 15
// = 47, code 51 gives 1 * 16 + 15 = 31. Runs are 25, the character and a count, so 79 separators
// take three bytes. ASCII callers get no bytes for a colour, yet the tracked colour changes in all
// three modes.
std::vector<CodeCase> codeTable() {
  return {
      {2, esc("[0;32m"), bytes({22, 1, 2}), "", 2, 0, 5, 10},
      {3, esc("[0;36m"), bytes({22, 1, 3}), "", 3, 0, 5, 10},
      {4, esc("[1;35m"), bytes({22, 1, 12}), "", 4, 0, 5, 10},
      {5, esc("[m"), bytes({22, 1, 5}), "", 5, 0, 5, 10},
      {6, esc("[m"), bytes({22, 1, 6}), "", 6, 0, 5, 10},
      {9, esc("[m"), bytes({22, 1, 9}), "", 9, 0, 5, 10},
      {10, esc("[m"), bytes({22, 1, 10}), "", 10, 0, 5, 10},
      {11, esc("[m"), bytes({22, 1, 11}), "", 11, 0, 5, 10},
      {13, esc("[m"), bytes({22, 1, 13}), "", 12, 0, 5, 10},
      {14, esc("[m"), bytes({22, 1, 14}), "", 14, 0, 5, 10},
      {15, esc("[1;37m"), bytes({22, 1, 15}), "", 15, 0, 5, 10},
      {20, esc("[0m"), bytes({22, 1, 3}), "", 3, 0, 5, 10},
      {50, esc("[7;37;42m"), bytes({22, 1, 47}), "", 15, 2, 5, 10},
      {51, esc("[7;37;44m"), bytes({22, 1, 31}), "", 15, 1, 5, 10},
      {23, esc("[2J") + esc("[H"), "\f", "\f", 7, 0, 1, 1},
      {24, esc("[K"), bytes({22, 7}), "", 7, 0, 5, 10},
      {25, esc("[D"), bytes({22, 5}), "\b", 7, 0, 5, 9},
      {26, esc("[0;32m") + sep79 + crlf, bytes({22, 1, 2, 25, 0xC4, 79}) + crlf, sep79 + crlf, 7,
       0, 6, 1},
      {27, std::string(5, '\xC4'), bytes({25, 0xC4, 5}), std::string(5, '\xC4'), 7, 0, 5, 15},
      {28, blank79, bytes({25, 32, 79}), blank79 + crlf, 7, 0, 5, 80},
      {29, blank79 + crlf, bytes({25, 32, 79}) + crlf, blank79 + crlf, 7, 0, 6, 1},
      {30, crlf, crlf, crlf, 7, 0, 6, 1},
      {31, "\b \b", "\b \b", "\b \b", 7, 0, 5, 9},
      {32, "", "", "", 7, 0, 5, 10},
      {33, "", "", "", 7, 0, 5, 10},
      // Codes outside the tables do nothing.
      {0, "", "", "", 7, 0, 5, 10},
      {1, "", "", "", 7, 0, 5, 10},
      {7, "", "", "", 7, 0, 5, 10},
      {8, "", "", "", 7, 0, 5, 10},
      {12, "", "", "", 7, 0, 5, 10},
      {16, "", "", "", 7, 0, 5, 10},
      {99, "", "", "", 7, 0, 5, 10},
  };
}

TEST_F(TerminalTest, EveryCodeSendsItsBytesAndMovesTheTrackedState) {
  for (int mode : {ansi, avatar, ascii}) {
    for (const CodeCase& c : codeTable()) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", code " + std::to_string(c.code));
      // Start state is set again for every case, because the previous code may have moved the
      // cursor or changed the colours.
      useMode(mode);
      door.terminal.currentColour = 7;
      door.terminal.currentBackground = 0;
      cursorAt(5, 10);
      // The 5 is the fill length, which shows only in code 27: five separators move the cursor
      // from column 10 to 15.
      terminalControl(door, c.code, 5);
      const std::string& want =
          mode == ansi ? c.ansiBytes : mode == avatar ? c.avatarBytes : c.asciiBytes;
      EXPECT_EQ(line.sent, want);
      EXPECT_EQ(door.terminal.currentColour, c.colour);
      EXPECT_EQ(door.terminal.currentBackground, c.background);
      expectCursor(c.row, c.column);
    }
  }
}

// The configured character has to reach both forms of a run: the compressed one, 25, '=', 3, and
// the one written out, "===".
TEST_F(TerminalTest, SeparatorCharacterComesFromTheConfiguration) {
  door.config.separatorChar = '=';
  useMode(avatar);
  separatorRun(door, 3);
  EXPECT_EQ(line.sent, bytes({25, '=', 3}));
  useMode(ansi);
  separatorRun(door, 3);
  EXPECT_EQ(line.sent, "===");
}

// A caller computing the space left over may arrive at zero or less. Added blindly, -4 would take
// the cursor from column 10 back to 6, so such a run must change nothing.
TEST_F(TerminalTest, EmptySeparatorRunSendsNothingAndNeverMovesBack) {
  for (int mode : {ansi, avatar, ascii}) {
    useMode(mode);
    cursorAt(3, 10);
    for (int fill : {0, -4}) {
      separatorRun(door, fill);
      EXPECT_EQ(line.sent, "") << "mode " << mode << " fill " << fill;
      expectCursor(3, 10);
    }
  }
}

// Without a carrier the tracked state and the local screen freeze along with the line. Code 23
// would have cleared "keep" from row 1 and code 15 would have changed the colour from 7.
TEST_F(TerminalTest, LostCarrierMakesTerminalControlDoNothingAtAll) {
  useMode(ansi);
  door.session.localView = true;
  f.console.write(1, 1, "keep", 7);
  line.carrierOn = false;
  cursorAt(5, 10);
  for (int code : {15, 23, 26, 30, 31}) terminalControl(door, code);
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(door.terminal.currentColour, 7);
  expectCursor(5, 10);
  EXPECT_EQ(f.console.rowText(1).substr(0, 4), "keep");
}

TEST_F(TerminalTest, TrackedRowIsClampedToTheCallerAndTheLocalScreen) {
  useMode(ansi);
  cursorAt(24, 5);
  newLine(door);
  expectCursor(24, 1);  // the caller's terminal scrolled
  // The view brings in a second limit: with 20 local rows the last usable one is 19, lower than
  // the caller's 24. Before this only the caller's screen counted.
  door.session.localView = true;
  door.session.localRows = 20;
  cursorAt(19, 5);
  newLine(door);
  expectCursor(19, 1);  // the local status row stays free
  cursorAt(19, 5);
  blankLine(door);
  expectCursor(19, 1);
}

// For an ASCII caller the flag is used up by the next code of any kind: cursorLeft loses its
// backspace once and sends it the second time. A blank line is the exception, as its bytes go out
// although the flag is still cleared.
TEST_F(TerminalTest, AsciiSuppressionSwallowsTheNextCodesBytesButNotLineBytes) {
  useMode(ascii);
  door.terminal.suppressNextRemote = true;
  cursorLeft(door);
  EXPECT_EQ(line.sent, "");
  EXPECT_FALSE(door.terminal.suppressNextRemote);
  cursorLeft(door);
  EXPECT_EQ(line.sent, "\b");

  line.sent.clear();
  door.terminal.suppressNextRemote = true;
  blankLine(door);
  EXPECT_EQ(line.sent, blank79 + crlf);
  EXPECT_FALSE(door.terminal.suppressNextRemote);

  // A colour sends nothing to an ASCII caller, yet uses up the suppression.
  line.sent.clear();
  door.terminal.suppressNextRemote = true;
  setColour(door, 15);
  printText(door, "x");
  EXPECT_EQ(line.sent, "x");
}

// In these modes control codes pass the flag by: cursorLeft is sent and the flag stays set until a
// text is printed. That text is withheld, and the following one goes out again.
TEST_F(TerminalTest, AnsiAndAvatarCodesLeaveTheSuppressionForTheNextText) {
  for (int mode : {ansi, avatar}) {
    useMode(mode);
    door.terminal.suppressNextRemote = true;
    cursorLeft(door);
    EXPECT_NE(line.sent, "");
    EXPECT_TRUE(door.terminal.suppressNextRemote);
    line.sent.clear();
    printText(door, "hidden");
    EXPECT_EQ(line.sent, "");
    printText(door, "shown");
    EXPECT_EQ(line.sent, "shown");
  }
}

TEST_F(TerminalTest, SuppressedTextIsDrawnLocallyOnly) {
  useMode(ansi);
  door.session.localView = true;
  cursorAt(2, 1);
  door.terminal.suppressNextRemote = true;
  printText(door, "local");
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(f.console.rowText(2).substr(0, 5), "local");
  // Suppressed text still moves the tracked cursor, from column 1 to 6 for five characters, so
  // what is drawn next locally continues behind it.
  expectCursor(2, 6);
  printText(door, "!");
  EXPECT_EQ(line.sent, "!");

  // Each print operation uses up one suppression, so the flag is set again before the next.
  door.terminal.suppressNextRemote = true;
  printLine(door, "only here");
  door.terminal.suppressNextRemote = true;
  printAt(door, 7, 3, "and here");
  EXPECT_EQ(line.sent, "!");
  EXPECT_EQ(f.console.rowText(2).substr(0, 15), "local!only here");
  // Index 2 is column 3, as the string counts from 0 and the screen from 1. Eight characters from
  // there leave the cursor at column 11.
  EXPECT_EQ(f.console.rowText(7).substr(2, 8), "and here");
  expectCursor(7, 11);
}

// ANSI and AVATAR send the position even when the text is empty. An ASCII caller cannot be
// positioned and gets the text alone, while the tracked cursor moves as if he had been.
TEST_F(TerminalTest, PrintAtPositionsByMode) {
  struct Case {
    int mode, row, column;
    std::string text, sent;
  };
  const std::vector<Case> cases = {
      {ansi, 3, 1, "x", esc("[3;1fx")},
      {avatar, 3, 1, "x", bytes({22, 8, 3, 1}) + "x"},
      {ascii, 3, 1, "x", "x"},
      {ansi, 12, 40, "", esc("[12;40f")},
      {avatar, 12, 40, "", bytes({22, 8, 12, 40})},
      {ascii, 12, 40, "", ""},
  };
  for (const Case& c : cases) {
    useMode(c.mode);
    printAt(door, c.row, c.column, c.text);
    EXPECT_EQ(line.sent, c.sent) << "mode " << c.mode;
    expectCursor(c.row, c.column + int(c.text.size()));
  }
}

// Outside a chat a full screen starts over: the clear is sent before the text, the text lands on
// row 1 and the cursor on row 2. "old" on row 10 shows that the local screen is cleared as well.
TEST_F(TerminalTest, PrintLineOnTheLastLineOutsideAChatClearsAndGoesOnAtTheTop) {
  door.session.localView = true;
  for (int mode : {ansi, avatar, ascii}) {
    useMode(mode);
    // Set in each round, since it is this flag that allows the clearing. With the chat screen up
    // the same call must not wipe the windows.
    door.windows.chatScreenUp = false;
    f.console.write(10, 1, "old", 7);
    cursorAt(24, 1);
    printLine(door, "text");
    const std::string clear = mode == ansi ? esc("[2J") + esc("[H") : "\f";
    EXPECT_EQ(line.sent, clear + "text" + crlf) << "mode " << mode;
    expectCursor(2, 1);
    EXPECT_EQ(f.console.rowText(1).substr(0, 5), "text ");
    EXPECT_EQ(f.console.rowText(10).substr(0, 3), "   ");
  }
}

// The counterpart with the chat up: no clear is sent, the text ends up on row 23 and the cursor
// stays on row 24, ready for the next line.
TEST_F(TerminalTest, PrintLineOnTheLastLineInTheChatScreenStaysAboveIt) {
  useMode(ansi);
  door.session.localView = true;
  door.windows.chatScreenUp = true;
  cursorAt(24, 1);
  printLine(door, "text");
  EXPECT_EQ(line.sent, "text" + crlf);
  EXPECT_EQ(f.console.rowText(23).substr(0, 4), "text");
  expectCursor(24, 1);
}

TEST_F(TerminalTest, PrintTextAndPrintLineFollowTheTrackedCursor) {
  useMode(avatar);
  cursorAt(4, 7);
  printText(door, "abc");
  expectCursor(4, 10);
  // An empty line still ends the row, sending CR LF and moving from (4, 10) to (5, 1). An empty
  // printText below does nothing.
  printLine(door, "");
  EXPECT_EQ(line.sent, "abc" + crlf);
  expectCursor(5, 1);
  printText(door, "");
  expectCursor(5, 1);
}

// The tracked column stops at 1 instead of becoming 0, but the three bytes are sent regardless of
// it.
TEST_F(TerminalTest, EraseLeftAtColumnOneStillSendsBackspaceSpaceBackspace) {
  useMode(ansi);
  cursorAt(6, 1);
  eraseLeft(door);
  expectCursor(6, 1);
  EXPECT_EQ(line.sent, "\b \b");
}

TEST_F(TerminalTest, LocalSessionSendsNothingButDrawsAndTracks) {
  door.session.localMode = true;
  door.session.localView = true;
  // 99 is the local mode, in which none of the three mode flags is set. Code asking for ASCII must
  // therefore not take "neither ANSI nor AVATAR" as the answer.
  useMode(99);
  EXPECT_FALSE(ansiMode(door.terminal) || avatarMode(door.terminal) || asciiMode(door.terminal));
  setColour(door, 14);
  printAt(door, 2, 2, "hi");
  newLine(door);
  separatorLine(door);
  printLine(door, "line");
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(f.console.rowText(2).substr(0, 3), " hi");
  EXPECT_EQ(cell(2, 2), (platform::Cell{'h', 14}));
  // The separator is drawn in colour 2 although colour 14 was set before it.
  EXPECT_EQ(cell(3, 79), (platform::Cell{0xC4, 2}));
  EXPECT_EQ(f.console.rowText(4).substr(0, 4), "line");
  expectCursor(5, 1);
}

// Tracking has to work with nothing to draw on. Code 50 leaves 15 on 2, which survives
// clearScreen, and the position ends at (2, 1): home at (1, 1), then one printed line.
TEST_F(TerminalTest, WithoutLocalViewOnlyTheTrackedStateChanges) {
  door.session.localMode = true;
  useMode(99);
  const auto before = f.console.snapshot();
  setColour(door, 50);
  printAt(door, 3, 4, "abc");
  clearToEndOfLine(door);
  separatorLine(door);
  blankRest(door);
  clearScreen(door);
  printLine(door, "x");
  EXPECT_EQ(f.console.snapshot(), before);
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(door.terminal.currentColour, 15);
  EXPECT_EQ(door.terminal.currentBackground, 2);
  expectCursor(2, 1);
}

TEST_F(TerminalTest, LocalDrawingOfTheScreenCodes) {
  useMode(ansi);
  door.session.localView = true;
  // Rows filled with X show exactly which cells each operation touches, including column 80, which
  // some of them leave alone.
  for (int r = 1; r <= 6; ++r) f.console.write(r, 1, std::string(80, 'X'), 7);

  setColour(door, 14);
  cursorAt(1, 40);
  clearToEndOfLine(door);  // the whole row from column 1, 79 cells
  EXPECT_EQ(cell(1, 1), (platform::Cell{' ', 14}));
  EXPECT_EQ(cell(1, 79), (platform::Cell{' ', 14}));
  EXPECT_EQ(cell(1, 80).ch, 'X');

  setColour(door, 51);
  cursorAt(2, 1);
  separatorLine(door);  // always green
  EXPECT_EQ(cell(2, 1), (platform::Cell{0xC4, 2}));
  EXPECT_EQ(cell(2, 79), (platform::Cell{0xC4, 2}));
  EXPECT_EQ(cell(2, 80).ch, 'X');
  expectCursor(3, 1);

  cursorAt(3, 10);
  // Five cells, columns 10 to 14, in the colours set by code 51: 1 * 16 + 15 = 0x1F. The
  // neighbours at 9 and 15 must survive.
  separatorRun(door, 5);
  EXPECT_EQ(cell(3, 9).ch, 'X');
  EXPECT_EQ(cell(3, 10), (platform::Cell{0xC4, 0x1F}));
  EXPECT_EQ(cell(3, 14).ch, 0xC4);
  EXPECT_EQ(cell(3, 15).ch, 'X');
  expectCursor(3, 15);

  cursorAt(4, 10);
  blankRest(door);
  EXPECT_EQ(cell(4, 9).ch, 'X');
  // Unlike the separator line, this reaches column 80: index 9 is column 10, and 80 - 9 = 71
  // blanks. The cursor stops at 80 and does not wrap.
  EXPECT_EQ(f.console.rowText(4).substr(9), std::string(71, ' '));
  expectCursor(4, 80);

  cursorAt(5, 3);
  blankLine(door);
  EXPECT_EQ(f.console.rowText(5), "XX" + std::string(78, ' '));
  expectCursor(6, 1);

  cursorAt(6, 5);
  eraseLeft(door);
  // From column 5 the character at column 4 is blanked and the cursor rests there.
  EXPECT_EQ(f.console.rowText(6).substr(0, 6), "XXX XX");
  expectCursor(6, 4);

  localCursorOff(door);
  EXPECT_FALSE(f.console.cursorShown());
  localCursorOn(door);
  EXPECT_TRUE(f.console.cursorShown());

  // Moved away first, so the position (1, 1) below must come from clearScreen.
  f.console.setCursor(9, 9);
  clearScreen(door);
  EXPECT_EQ(f.console.rowText(2), std::string(80, ' '));
  EXPECT_EQ(f.console.cursorRow(), 1);
  EXPECT_EQ(f.console.cursorColumn(), 1);
  expectCursor(1, 1);
}

TEST_F(TerminalTest, LocalScreenAfterATitleLine) {
  useMode(avatar);
  door.session.localView = true;
  // A window title as the chat screen draws it.
  setColour(door, 2);
  printAt(door, 1, 1, "\xC4");
  setColour(door, 15);
  setColour(door, 50);
  printText(door, "Ann Lee");
  setColour(door, 20);
  setColour(door, 2);
  // The 52 separators and the next 9 come from widths: 58 - 3 - 3, then 19 less the 10 characters
  // of the label. With one separator, the 7 of the name and the label itself that makes 1 + 7 + 52
  // + 9 + 10 = 79, leaving column 80 free.
  separatorRun(door, 58 - 3 - 3);
  // Split into two literals because a hex escape takes every hex digit that follows: written
  // together, the 2 would become part of the \xC4.
  const std::string label = "BBSLINE\xC4" "2\xC4";
  separatorRun(door, int(19 - label.size()));
  printText(door, label);

  std::string want = "\xC4" "Ann Lee" + std::string(52, '\xC4') + std::string(9, '\xC4') + label;
  ASSERT_EQ(want.size(), 79u);
  EXPECT_EQ(f.console.rowText(1), want + " ");
  EXPECT_EQ(cell(1, 1).attr, 2);
  EXPECT_EQ(cell(1, 2).attr, 0x2F);  // white on green
  // Column 9 is the first cell after the name, so the green background must already be gone there.
  EXPECT_EQ(cell(1, 9).attr, 2);
  expectCursor(1, 80);
}

// Values without a mode of their own, such as 7, fall back to ASCII, while 99 sets no flag and is
// called LOCAL. The notice goes to the sysop's console and not to the caller.
TEST_F(TerminalTest, AnnounceTerminalModeSetsOneFlagAndTellsTheSysop) {
  struct Case {
    int terminalMode;
    bool ansi, avatar, ascii;
    std::string name;
  };
  const std::vector<Case> cases = {{1, true, false, false, "ANSI"},
                                   {2, false, true, false, "AVATAR"},
                                   {99, false, false, false, "LOCAL"},
                                   {0, false, false, true, "ASCII"},
                                   {7, false, false, true, "ASCII"}};
  for (const Case& c : cases) {
    f.console.lines.clear();
    door.session.terminalMode = TerminalMode(c.terminalMode);
    announceTerminalMode(door);
    EXPECT_EQ(ansiMode(door.terminal), c.ansi);
    EXPECT_EQ(avatarMode(door.terminal), c.avatar);
    EXPECT_EQ(asciiMode(door.terminal), c.ascii);
    EXPECT_EQ(f.console.lines, std::vector<std::string>{"\xFE Terminal mode is " + c.name});
  }
  // With the local view on, the notice is left out, because it would be printed into the picture
  // of the caller's screen.
  f.console.lines.clear();
  door.session.localView = true;
  announceTerminalMode(door);
  EXPECT_TRUE(f.console.lines.empty());
  EXPECT_EQ(line.sent, "");
}

}  // namespace
}  // namespace gabbler
