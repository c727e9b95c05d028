// The sysop's console: the time keys, return to the BBS, hang-up, the view toggle with its
// explanations, the key help in its three situations, the shell with the console handed
// over and the others told, and the page a special key answers.
#include <gtest/gtest.h>

#include "door/exchange/events.hpp"
#include "door/paging/shell_command.hpp"
#include "door/screen/input.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/session/exit.hpp"
#include "door/session/info_block.hpp"
#include "door/session/local_console.hpp"
#include "door/session/sysop_console.hpp"
#include "door/session/sysop_keys.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/chat_room.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using platform::extendedKey;
namespace scan = platform::scan;

// A remote caller (line 3) outside a chat, the sysop at the local console.
struct Console : test::ExchangeFixture {
  // Another name for the fixture's recording line: sent holds what went to the caller, dtrDrops
  // counts the hang-ups.
  platform::RecordingLine& line = recording;
  Console() {
    // Seconds, not minutes: a cursor key moves this by 60. Tests that need another starting time
    // overwrite it after construction.
    door.session.timeLeft = 3600;
    door.session.logFileName = dir / "GB.LOG";
  }
  // Wraps the scan code as a special key before handing it on, since sysopKey takes a key string
  // and also accepts ordinary characters such as "x".
  void key(uint8_t scanCode) { sysopKey(door, extendedKey(scanCode)); }
  // True when some printed line equals the text in full. A partial match does not count, so
  // callers must include the bullet and any trailing blanks.
  bool consoleShows(const std::string& line) const {
    for (const std::string& l : console.lines)
      if (l == line) return true;
    return false;
  }
};

const std::string bullet = "\xFE ";
// Both key lines are 73 characters with their trailing blanks. The page test relies on 2 + 73 =
// 75, the box test on 1 + 73 + 6 = 80, so a change in length must be carried through to both.
const std::string keyLine1 = "ALT-D = Display toggle      ALT-J = Jump to Dos   ALT-H   = HangUp       ";
const std::string keyLine2 = "ALT-R = Return user to BBS  ALT-I = Info          CRSRS   = Time inc/decr";

// A step is 60 seconds, cut off at 599940 (9999 * 60): 599900 + 60 would be 599960 and ends at
// 599940. Frozen time and a time of -1 stay as they are in both directions, and none of these
// cases asks for an exit.
TEST(TimeKeys, UpAndDownByAMinuteWithinTheirLimits) {
  struct Case {
    int32_t timeLeft;
    bool frozen;
    uint8_t key;
    int32_t after;
  } cases[] = {{3600, false, scan::up, 3660},     {599900, false, scan::up, 599940},
               {599940, false, scan::up, 599940}, {3600, false, scan::down, 3540},
               {3600, true, scan::up, 3600},      {3600, true, scan::down, 3600},
               {-1, false, scan::up, -1},         {-1, false, scan::down, -1}};
  for (const Case& c : cases) {
    // A new door for each case, so a time or exit flag left by one key cannot reach the next.
    Console f;
    f.door.session.timeLeft = c.timeLeft;
    f.door.session.timeFrozen = c.frozen;
    f.key(c.key);
    EXPECT_EQ(f.door.session.timeLeft, c.after) << c.timeLeft << " " << int(c.key);
    EXPECT_FALSE(f.door.session.exitRequested);
  }
}

TEST(TimeKeys, TheSysopsStatusBarShowsTheNewTimeAtOnce) {
  Console f;  // view off: the time stands at the top right
  f.key(scan::up);
  // The bar shows one less than the whole minutes: 3600 + 60 = 3660 seconds reads 60, and after
  // two steps down 3540 reads 58. The eleven characters are columns 68 to 78.
  EXPECT_EQ(f.console.rowText(1).substr(67, 11), " TIME:   60");
  f.key(scan::down);
  f.key(scan::down);
  EXPECT_EQ(f.console.rowText(1).substr(67, 11), " TIME:   58");
}

// Zero is the floor and also the trigger: 30 - 60 becomes 0 rather than -30, and 60 - 60 reaches 0
// exactly, so both log off. 200 - 60 leaves 140 and the session goes on.
TEST(TimeKeys, CursorDownWithLessThanAMinuteLeftLogsOffAtOnce) {
  struct Case {
    int32_t timeLeft;
    int32_t after;
    bool loggedOff;
  } cases[] = {{30, 0, true}, {60, 0, true}, {200, 140, false}};
  for (const Case& c : cases) {
    Console f;
    f.door.session.timeLeft = c.timeLeft;
    f.key(scan::down);
    EXPECT_EQ(f.door.session.timeLeft, c.after) << c.timeLeft;
    EXPECT_EQ(f.door.session.exitRequested, c.loggedOff) << c.timeLeft;
    // The reason is checked in both directions, so a step that leaves time over must keep
    // ExitReason::normal.
    EXPECT_EQ(f.door.session.exitReason, c.loggedOff ? ExitReason::outOfTime : ExitReason::normal) << c.timeLeft;
    // Compares "text found" with the expected flag, so the farewell has to be absent when the
    // caller stays as well as present when he goes.
    EXPECT_EQ(f.line.sent.find("Sorry, but you're out of time, returning you to Test BBS") != std::string::npos,
              c.loggedOff)
        << c.timeLeft;
  }
}

// The three keys differ in what else they do: F1 has no action of its own, cursor up changes the
// time and ALT-I prints help. Answering the page therefore does not depend on the key having a
// function.
TEST(SysopKeys, AnySpecialKeyAnswersAWaitingPage) {
  for (uint8_t key : {scan::f1, scan::up, scan::altI}) {
    Console f;
    f.door.paging.userPaged = true;
    f.door.config.tempDir = f.dir.path();
    f.key(key);
    EXPECT_FALSE(f.door.paging.userPaged) << int(key);
    // Starts at a value the door should not report, so an exitDoor that returned without throwing
    // would fail the check below.
    int errorlevel = -1;
    try {
      // Leaving is reported by throwing DoorExit with the errorlevel. That value is what shows the
      // answered page also counts as answered at the exit.
      exitDoor(f.door);
    } catch (const DoorExit& e) {
      errorlevel = e.errorlevel;
    }
    EXPECT_EQ(errorlevel, 0) << "no longer waiting for a chat";
  }
}

// Both keys request the exit, but only ALT-H drops DTR, the signal that makes a modem hang up.
// ALT-R explains itself to the caller and must leave the connection up for the BBS.
TEST(SysopKeys, AltRSendsTheCallerBackAndAltHHangsUp) {
  Console r;
  r.key(scan::altR);
  EXPECT_TRUE(r.door.session.exitRequested);
  EXPECT_NE(r.line.sent.find("The SYSOP forced you to leave this chat!"), std::string::npos);
  EXPECT_EQ(r.line.dtrDrops, 0);

  // A second door, because exitRequested is already set on the first and would prove nothing about
  // ALT-H.
  Console h;
  h.key(scan::altH);
  EXPECT_TRUE(h.door.session.exitRequested);
  EXPECT_EQ(h.line.dtrDrops, 1);
}

TEST(SysopKeys, OtherKeysDoNothing) {
  Console f;
  // The cast keeps all elements of the braced list the same type, which the range loop needs to
  // deduce it. F1 counts as doing nothing here because no page is waiting for an answer.
  for (uint8_t key : {scan::f1, scan::home, scan::pageUp, uint8_t(30)}) f.key(key);
  f.key(0);
  // An ordinary character instead of an extended key: it must fall through sysopKey without an
  // effect too.
  sysopKey(f.door, "x");
  EXPECT_FALSE(f.door.session.exitRequested);
  EXPECT_EQ(f.door.session.timeLeft, 3600);
  EXPECT_EQ(f.line.sent, "");
  EXPECT_TRUE(f.console.lines.empty());
}

// A console that may be the caller's own terminal (a local session a BBS started on a pseudo
// terminal) answers no special key at all.
TEST(SysopKeys, NoneWorkOnAConsoleThatIsNotTheSysops) {
  // Every key that has a function in these tests, each on a fresh door, so one that slipped
  // through could not hide behind another.
  for (uint8_t key : {scan::up, scan::down, scan::altI, scan::altR, scan::altJ, scan::altH, scan::altD}) {
    Console f;
    f.door.session.sysopConsole = false;
    // With a page waiting, the check on userPaged shows that the sysopConsole test comes before
    // even the answer that any special key would give.
    f.door.paging.userPaged = true;
    f.key(key);
    EXPECT_EQ(f.door.session.timeLeft, 3600) << int(key);
    EXPECT_FALSE(f.door.session.exitRequested) << int(key);
    EXPECT_TRUE(f.door.paging.userPaged) << int(key);
    EXPECT_FALSE(f.door.session.localView) << int(key);
    EXPECT_EQ(f.shell.interactiveRuns, 0) << int(key);
    EXPECT_TRUE(f.shell.commands.empty()) << int(key);
    EXPECT_EQ(f.line.dtrDrops, 0) << int(key);
    EXPECT_TRUE(f.console.lines.empty()) << int(key);
  }
}

// Whose console the door took: a terminal that is not the line is the sysop's in a remote
// session; in a local session only when he says so.
TEST(SysopConsole, IsTheSysopsOnlyWhenNoCallerCanSitAtIt) {
  // Differs from the plain fake only in having a descriptor to poll, and that difference is what
  // makes takeLocalConsole see a terminal.
  struct TerminalConsole : platform::FakeConsole {
    int pollDescriptor() const override { return 0; }
  };
  const struct {
    bool local, terminal;
    // nullptr leaves the variable unset. Only the exact value "1" opts in, as "0" and "yes" are
    // both refused, and even "1" does not help a console that is no terminal.
    const char* optIn;
    bool sysops;
  } cases[] = {
      {false, true, nullptr, true},  {false, false, nullptr, false}, {true, true, nullptr, false},
      {true, true, "0", false},      {true, true, "yes", false},     {true, true, "1", true},
      {true, false, "1", false},
  };
  for (const auto& c : cases) {
    Console f;
    f.door.session.localMode = c.local;
    // Removes whatever the fixture holds, so that the nullptr cases really run without the
    // variable.
    f.environment.values.erase("GABBLER_SYSOP_CONSOLE");
    if (c.optIn) f.environment.values["GABBLER_SYSOP_CONSOLE"] = c.optIn;
    // Copied so that the stored function captures a plain value and keeps no reference to the
    // loop's case.
    const bool terminal = c.terminal;
    f.door.os.openLocalConsole = [terminal](int) -> std::unique_ptr<platform::Console> {
      if (terminal) return std::make_unique<TerminalConsole>();
      return std::make_unique<platform::FakeConsole>();
    };
    takeLocalConsole(f.door);
    EXPECT_EQ(f.door.session.sysopConsole, c.sysops)
        << c.local << c.terminal << (c.optIn ? c.optIn : "-");
  }
}

TEST(ToggleView, AltDDoesNothingInALocalSession) {
  Console f;
  f.door.session.localMode = true;
  f.key(scan::altD);
  EXPECT_FALSE(f.door.session.localView);
  EXPECT_TRUE(f.console.lines.empty());
}

// Outside a chat there is no screen to draw, so switching on prints one line only, which the
// comparison of the whole list proves. Switching off prints the information block instead, and the
// caller is sent nothing either time.
TEST(ToggleView, OutsideAChatOnAndOffAgain) {
  Console f;
  f.door.session.firstName = "JOHN";
  f.key(scan::altD);
  EXPECT_TRUE(f.door.session.localView);
  EXPECT_EQ(f.console.lines, std::vector<std::string>{
                                 bullet + "View chat ON , screen will appear when the user makes a move"});
  f.key(scan::altD);
  EXPECT_FALSE(f.door.session.localView);
  EXPECT_TRUE(f.consoleShows(bullet + "Press ALT-I for Info on keys available for the Sysop"));
  EXPECT_TRUE(f.consoleShows(bullet + "Caller     : JOHN Smith from "));
  EXPECT_EQ(f.line.sent, "");
}

// The caller's 30 lines do not fit the local screen, so the toggle is refused and six lines of
// explanation are printed. The view flag must stay off, or later output would be drawn on a screen
// too short for it.
TEST(ToggleView, ALocalScreenShorterThanTheCallersStaysOffAndSaysWhy) {
  Console f;
  f.door.session.userScreenLines = 30;
  f.key(scan::altD);
  EXPECT_FALSE(f.door.session.localView);
  ASSERT_EQ(f.console.lines.size(), 6u);
  EXPECT_EQ(f.console.lines[0],
            bullet + "User is using more screenlines than available on your local screen");
  EXPECT_EQ(f.console.lines[1], "  therefore you cannot see the contents of this chat locally.");
  EXPECT_EQ(f.console.lines[5], "  43 line (or more) mode. Gabbler will use the screen as-is.");
}

// Ann and Bob in chat A, seen from Ann's door: a remote ANSI caller, her sysop watching.
struct Room : test::AnnAndBob {
  // Ann's line gives her own window some content that a redraw has to bring back. The shell test
  // looks for it there.
  Room() {
    ann.type("Hello Bob");
    room.deliver();
  }
};

// Turning the view on redraws the whole chat on the local console while the caller's line stays
// silent. The redraw moves the tracked cursor and colours, so they must be put back, or the next
// bytes to the caller would assume a wrong position.
TEST(ToggleView, InAChatTheScreenIsDrawnLocallyOnly) {
  Room r;
  test::ChatMember& ann = r.ann;
  const size_t sent = ann.line.sent.size();
  const TerminalState before = ann.door.terminal;
  sysopKey(ann.door, extendedKey(scan::altD));
  EXPECT_TRUE(ann.door.session.localView);
  EXPECT_EQ(ann.line.sent.size(), sent) << "the caller's screen is not drawn again";
  EXPECT_EQ(ann.door.terminal.cursorRow, before.cursorRow);
  EXPECT_EQ(ann.door.terminal.cursorColumn, before.cursorColumn);
  EXPECT_EQ(ann.door.terminal.currentColour, before.currentColour);
  // The local screen is the caller's.
  const caller::ScreenModel& screen = ann.view();
  // A local row comes back as 79 characters, so the caller's row is cut to the same width before
  // comparing.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(ann.localRow(row), screen.rowText(row).substr(0, 79)) << row;
  EXPECT_EQ(ann.console.cursorRow(), screen.cursorRow());
  EXPECT_EQ(ann.console.cursorColumn(), screen.cursorColumn());
  // 24 caller lines on 25 local ones: the sysop's status bar in the last row.
  EXPECT_TRUE(ann.door.session.screensDiffer);
  EXPECT_NE(ann.localRow(25).find(" Ann Archer [ALT-D,H,I,J,R] [CRSR UP/DW]"), std::string::npos);

  sysopKey(ann.door, extendedKey(scan::altD));
  EXPECT_FALSE(ann.door.session.localView);
  EXPECT_EQ(ann.line.sent.size(), sent);
}

// ALT-D arrives while readLine is waiting. The view comes on in the middle of the input, the
// prompt and the typed text must appear locally, and the input has to continue where it was.
TEST(ToggleView, AnOpenInputLineIsDrawnAgain) {
  Room r;
  test::ChatMember& ann = r.ann;
  std::string promptRow;
  bool typed = false;
  // Queued on the console beforehand, so it is taken from inside readLine while the line is still
  // open.
  ann.console.typeExtended(scan::altD);
  ann.idle.hook = [&] {
    // Waits until the toggle has taken effect, then acts once. Without the typed flag each idle
    // round would feed the line another "d" and Enter.
    if (!ann.door.session.localView || typed) return;
    promptRow = ann.localRow(ann.door.windows.ownFirstRow);
    typed = true;
    ann.line.input = "d\r";
  };
  ann.line.input = "ab";
  const std::string answer = readLine(ann.door, "Prompt : ", 10, zone::general, ann.door.windows.ownFirstRow);
  // The "ab" typed before the toggle and the "d" after it form one answer, with the first letter
  // made a capital.
  EXPECT_EQ(answer, "Abd");
  // 11 characters of prompt and text plus 68 blanks make the 79 of a local row.
  EXPECT_EQ(promptRow, "Prompt : Ab" + std::string(68, ' '));
}

TEST(KeyHelp, ViewOffPrintsTheKeyLines) {
  Console f;
  const std::string separator = bullet + std::string(77, '\xC4');
  f.key(scan::altI);
  EXPECT_EQ(f.console.lines,
            (std::vector<std::string>{separator, bullet + keyLine1, bullet + keyLine2, separator}));
}

// Printed lines would spoil a chat picture, so the view goes off first, which prints the
// information block, and the key lines follow it.
TEST(KeyHelp, ViewOnInARemoteSessionSwitchesItOffFirst) {
  Console f;
  f.door.session.localView = true;
  f.key(scan::altI);
  EXPECT_FALSE(f.door.session.localView);
  ASSERT_GE(f.console.lines.size(), 8u);
  EXPECT_EQ(f.console.lines.front(), bullet + std::string(77, '\xC4'));
  EXPECT_TRUE(f.consoleShows(bullet + "Press ALT-I for Info on keys available for the Sysop"));
  // The help ends with separator, two key lines and separator, so the first key line is third from
  // the end. The ASSERT above keeps this subtraction from wrapping below zero.
  EXPECT_EQ(f.console.lines[f.console.lines.size() - 3], bullet + keyLine1);
}

TEST(KeyHelp, LocalOutsideAChatAsAPage) {
  Console f;
  f.door.session.localMode = true;
  f.door.session.localView = true;
  // Occupies row 1, so finding the page's heading there proves that the page replaced the screen
  // instead of being printed below it.
  f.console.printLine("the chat menu");
  f.key(scan::altI);
  EXPECT_EQ(f.console.rowText(1).substr(0, 24), bullet + "Special keys available");
  EXPECT_EQ(f.console.rowText(3).substr(0, 75), bullet + keyLine1);
  EXPECT_EQ(f.console.rowText(6).substr(0, 24), bullet + "Press [ENTER] for menu");
  EXPECT_EQ(f.line.sent, "");
}

// Ann at her own console (a local session), in chat A with Bob.
struct LocalRoom : Room {
  // Ann joined as a remote caller with the view off, so her console does not show the chat yet.
  // The redraw must come after both flags are set, since it draws by them.
  LocalRoom() {
    ann.door.session.localMode = true;
    ann.door.session.localView = true;
    redrawScreen(ann.door);
  }
};

// sysopKey does not return until a key is pressed, so the box can only be looked at from the idle
// hook. The hook reads the four rows starting at the title row above Ann's window, then types the
// key that closes it.
TEST(KeyHelp, LocalInAChatABoxUntilAKey) {
  LocalRoom r;
  test::ChatMember& ann = r.ann;
  const std::vector<platform::Cell> before = ann.console.snapshot();
  const int top = ann.door.windows.ownFirstRow - 1;
  std::vector<std::string> shown;
  uint8_t attribute = 0;
  ann.idle.hook = [&] {
    // Only the first idle round records. A later one would add rows of a screen that may already
    // be restored.
    if (!shown.empty()) return;
    for (int row = top; row <= top + 3; ++row) shown.push_back(ann.console.rowText(row));
    attribute = ann.console.cell(top + 1, 2).attr;
    ann.console.type("x");
  };
  sysopKey(ann.door, extendedKey(scan::altI));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].substr(0, 10), "\xCD\xCD CHAT \xCD\xCD");
  EXPECT_EQ(shown[1], " " + keyLine1 + std::string(6, ' '));
  EXPECT_EQ(shown[2], " " + keyLine2 + std::string(6, ' '));
  EXPECT_EQ(shown[3], std::string(80, '\xCD'));
  EXPECT_EQ(attribute, 0x1F);
  EXPECT_TRUE(ann.console.snapshot() == before) << "the chat screen comes back";
  // The closing key belongs to the box. Left in the queue, it would turn up as chat input.
  EXPECT_EQ(ann.console.readKey(), "") << "the key was taken";
}

// With the menu open the box is refused by a message in the title row. No key is typed here,
// because a refusal returns without waiting for one.
TEST(KeyHelp, LocalInAChatRefusedWhileTheMenuIsOpen) {
  LocalRoom r;
  test::ChatMember& ann = r.ann;
  ann.door.session.menuLevel = 0;
  showMenuBar(ann.door);
  sysopKey(ann.door, extendedKey(scan::altI));
  EXPECT_NE(ann.localRow(ann.door.windows.ownFirstRow - 1).find("Please leave the menu/finish input and try again"),
            std::string::npos);
}

// A console that notes every hand-over, and a shell that notes the console's state.
struct HandOverConsole : platform::FakeConsole {
  // Up on suspend, down on resume: 1 while handed over, and 0 afterwards only if the two calls
  // balance.
  int suspended = 0;
  void suspend() override { ++suspended; }
  void resume() override { --suspended; }
};
struct NotingShell : platform::Shell {
  HandOverConsole* console = nullptr;
  std::vector<std::string> runs;
  std::vector<int> suspendedDuring;
  // Notes the console's state at the moment of the run, then scribbles on the screen so that a
  // missing restore would show. The result 3 is distinctive enough to be followed back to the
  // caller. The console pointer must be set first.
  int run(const std::string& command) override {
    runs.push_back(command);
    suspendedDuring.push_back(console->suspended);
    console->write(1, 1, "the command drew here", 7);
    return 3;
  }
  // Passes through run under a marker name, so both kinds of shell end up in the same lists.
  int interactive() override { return run("<interactive>"); }
};

TEST(ShellCommand, TheConsoleIsHandedOverAndTheScreenComesBack) {
  test::ExchangeFixture f;
  HandOverConsole console;
  NotingShell shell;
  shell.console = &console;
  f.door.os.console = &console;
  f.door.os.shell = &shell;
  f.door.config.tempDir = f.dir.path();
  console.write(5, 1, "information block", 7);
  const std::vector<platform::Cell> before = console.snapshot();
  // Moves the clock on, so a lastActivityTick left from the start cannot equal the current tick by
  // chance.
  f.clock.advanceSeconds(100);
  EXPECT_EQ(runShellCommand(f.door, "play tune.wav"), 3);
  EXPECT_EQ(shell.runs, std::vector<std::string>{"play tune.wav"});
  EXPECT_EQ(shell.suspendedDuring, std::vector<int>{1});
  EXPECT_EQ(console.suspended, 0);
  // "Shell: ..." was printed before the save, so it is part of what comes back.
  EXPECT_EQ(console.lines, std::vector<std::string>{bullet + "Shell: play tune.wav"});
  EXPECT_NE(console.snapshot(), before);
  EXPECT_EQ(console.rowText(1).substr(0, 22), bullet + "Shell: play tune.wav");
  EXPECT_EQ(console.rowText(5).substr(0, 17), "information block");
  EXPECT_FALSE(f.dir.exists("SCR1TMP.3"));
  EXPECT_EQ(f.door.session.lastActivityTick, f.clock.ticks());

  // An empty command means the interactive shell. It goes through the same hand-over and returns
  // the same code, but prints no "Shell:" line.
  EXPECT_EQ(runShellCommand(f.door, ""), 3);
  EXPECT_EQ(shell.runs.back(), "<interactive>");
  EXPECT_EQ(console.lines.size(), 1u) << "the sysop's shell is not announced";
}

TEST(Shell, AltJTellsTheOthersAndRedrawsTheChat) {
  Room r;
  test::ChatMember& ann = r.ann;
  test::ChatMember& bob = r.bob;
  std::vector<std::string> bobSaw;
  // Bob's door takes its events while Ann's waits, and once more afterwards.
  auto bobPolls = [&] {
    // The row is noted only if Bob's door sent something, so polls that bring no event leave no
    // entry and the two messages can be counted exactly.
    const size_t before = bob.line.sent.size();
    r.room.clock.advanceTicks(22);
    pollEvents(bob.door);
    if (bob.line.sent.size() != before) bobSaw.push_back(bob.view().rowText(bob.door.windows.ownFirstRow - 1));
  };
  ann.idle.hook = bobPolls;
  sysopKey(ann.door, extendedKey(scan::altJ));
  // The return notice is only sent once Ann's shell has ended, so Bob needs one more poll after
  // sysopKey to see it.
  bobPolls();
  EXPECT_EQ(ann.shell.interactiveRuns, 1);
  ASSERT_EQ(bobSaw.size(), 2u);
  EXPECT_NE(bobSaw[0].find("Ann Archer shelled to DOS"), std::string::npos);
  EXPECT_NE(bobSaw[1].find("Ann Archer returned from his shell to DOS"), std::string::npos);
  const caller::ScreenModel& screen = ann.view();
  EXPECT_NE(screen.rowText(ann.door.windows.ownFirstRow - 1).find("Returned from Shell"), std::string::npos);
  EXPECT_NE(screen.rowText(ann.door.windows.ownFirstRow).find("Hello Bob"), std::string::npos)
      << "the chat was redrawn";
  // The view is off: the information block follows what the sysop had on his screen.
  EXPECT_EQ(ann.console.lines.back(), bullet + "Press ALT-I for Info on keys available for the Sysop");
}

}  // namespace
}  // namespace gabbler
