// Real door processes: the sysop's console of a door whose caller is on a serial line
// (information block, key help, view toggle, return to the BBS, time taken away), the
// sysop's shell in a local session, one-liners between doors, and doors ended by SIGHUP or
// SIGTERM in the middle of a chat.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "common/bytes.hpp"
#include "tests/support/door_processes.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tests/support/pty_pair.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::chatRecord;
using test::createChat;
using test::eventually;
using test::installChats;
using test::joinChat;
using test::membersIn;
using test::shows;
using test::TempDir;

constexpr int waitMs = test::processWaitMs;
const std::string escape = "\x1b";
const std::string bullet = "\xFE ";

// A door with a console of its own, watched by the sysop, whose caller is on the serial
// line GABBLER_COM1 names (a pseudo terminal the test holds).
struct ConsoleDoor {
  test::PtyPair line{false};
  Caller sysop{25, 80};
  Caller caller{24, 80};

  bool start(const TempDir& home, const std::vector<std::string>& args,
             const std::string& program = "gabbler", const std::map<std::string, std::string>& env = {}) {
    caller::StartOptions o;
    o.program = test::buildPath(program);
    o.args = args;
    o.env = caller::ansiTerminalEnvironment();
    o.env.insert(env.begin(), env.end());
    o.env["GABBLER"] = home.path();
    o.env["GABBLER_COM1"] = line.slavePath();
    o.workingDir = home.path();
    o.rawTerminal = false;
    sysop.screen().utf8 = true;
    if (!sysop.start(o)) {
      ADD_FAILURE() << sysop.error();
      return false;
    }
    caller.connect(dup(line.master()));
    return true;
  }
  // A key on the local keyboard, its bytes in one write (ESC + letter is ALT-letter).
  void press(const std::string& key) { sysop.send(key); }
};

TEST(SysopConsole, InfoBlockKeyHelpViewAndReturnToTheBbs) {
  TempDir home;
  installChats(home);
  ConsoleDoor ann;
  ASSERT_TRUE(ann.start(home, test::remoteCallerArgs(2, "Ann", "Lee"), "gb386"));
  ASSERT_TRUE(shows(ann.sysop, bullet + "Gabbler V2.51 [386 Version]"));
  ASSERT_TRUE(shows(ann.sysop, bullet + "Press ALT-I for Info on keys available for the Sysop"));
  ASSERT_TRUE(shows(ann.caller, test::chatMenuPrompt));

  ann.press(escape + "i");
  ASSERT_TRUE(shows(ann.sysop, "ALT-R = Return user to BBS  ALT-I = Info          CRSRS   = Time inc/decr"));

  ASSERT_TRUE(createChat(ann.caller, home, 'A', "Weather"));
  auto bob = test::dial(home, 3, "Bob", "Jones");
  ASSERT_TRUE(bob);
  ASSERT_TRUE(joinChat(*bob, home, 'A', 2));
  // Bob's whole title, up to his line number at its end.
  const std::string bobTitleEnd = "BBSLINE\xC4" "3\xC4";
  ASSERT_TRUE(shows(ann.caller, bobTitleEnd));

  // The view on: the sysop sees the chat as Ann does, with his status bar below it.
  ann.press(escape + "d");
  ASSERT_TRUE(shows(ann.sysop, bobTitleEnd));
  ASSERT_TRUE(shows(ann.sysop, " ANN LEE [ALT-D,H,I,J,R] [CRSR UP/DW]"));
  EXPECT_EQ(ann.sysop.screen().rowTrimmed(1), ann.caller.screen().rowTrimmed(1));

  // ALT-R: Ann is back in the BBS; Bob sees her go.
  ann.press(escape + "r");
  EXPECT_TRUE(shows(ann.caller, "Gabbler V2.51 returning to Test BBS"));
  EXPECT_EQ(ann.sysop.waitExit(waitMs), 0);
  ASSERT_TRUE(shows(*bob, "ANN LEE has just left"));
  EXPECT_EQ(membersIn(home, 1), 1);
  EXPECT_EQ(test::channels(home), std::string("\0\x03", 2) + std::string(6, '\0'));
  bob->hangUp();
  EXPECT_EQ(bob->waitExit(waitMs), 0);
}

TEST(SysopConsole, CursorDownTakesTheLastMinuteAndLogsTheCallerOff) {
  TempDir home;
  installChats(home);
  ConsoleDoor ann;
  std::vector<std::string> args = test::remoteCallerArgs(2, "Ann", "Lee");
  args[7] = "/T1";
  ASSERT_TRUE(ann.start(home, args));
  ASSERT_TRUE(shows(ann.caller, test::chatMenuPrompt));
  ann.press("\x1b[B");
  ASSERT_TRUE(shows(ann.caller, "Sorry, but you're out of time, returning you to Test BBS"));
  EXPECT_EQ(ann.sysop.waitExit(waitMs), 0);
  EXPECT_FALSE(ann.caller.screen().contains("Gabbler V2.51 returning to")) << "no second goodbye";
  EXPECT_NE(home.read("GB2.LOG").find("User left Gabbler"), std::string::npos);
}

TEST(SysopShell, AltJHandsTheTerminalToAShellAndTakesItBack) {
  TempDir home;
  installChats(home);
  Caller sysop(25, 80);
  sysop.screen().utf8 = true;
  caller::StartOptions o;
  o.program = test::buildPath("gabbler");
  o.args = {"/N1"};
  o.env = caller::ansiTerminalEnvironment();
  o.env["GABBLER"] = home.path();
  o.env["SHELL"] = "/bin/sh";
  o.env["PS1"] = "sysop$ ";
  o.env["GABBLER_SYSOP_CONSOLE"] = "1";  // the sysop's own local session
  o.workingDir = home.path();
  o.rawTerminal = false;
  ASSERT_TRUE(sysop.start(o)) << sysop.error();
  ASSERT_TRUE(shows(sysop, test::chatMenuPrompt));
  sysop.send(escape + "j");
  ASSERT_TRUE(shows(sysop, "sysop$"));
  sysop.type("echo $((6*7))x\r");
  ASSERT_TRUE(shows(sysop, "42x"));
  // Ctrl-C reaches the shell (a new prompt), not the door.
  const size_t mark = sysop.raw().size();
  sysop.send("\x03");
  ASSERT_TRUE(sysop.waitForRaw("sysop$ ", waitMs, mark)) << sysop.screen().dump();
  sysop.type("exit\r");
  // The door's screen comes back in place of the shell's.
  ASSERT_TRUE(sysop.waitUntil([](const caller::ScreenModel& s) { return !s.contains("42x"); }, waitMs))
      << sysop.screen().dump();
  ASSERT_TRUE(shows(sysop, test::chatMenuPrompt));
  sysop.send(escape);
  EXPECT_EQ(sysop.waitExit(waitMs), 0);
  EXPECT_NE(home.read("GB1.LOG").find("User left Gabbler"), std::string::npos);
}

// A door started as a BBS daemon starts it in a local session (port 0 on the command line or
// in the drop file): standard input, output and controlling terminal are one pseudo terminal,
// and the caller sits at it. He types every sysop key sequence; none works.
TEST(SysopShell, ACallerOnALocalSessionsTerminalReachesNoSysopKey) {
  const struct {
    const char* label;
    bool doorSys;
  } cases[] = {{"/P0 on the command line", false}, {"port 0 in DOOR.SYS", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir home;
    installChats(home);
    Caller bob(25, 80);
    bob.screen().utf8 = true;
    caller::StartOptions o;
    o.program = test::buildPath("gabbler");
    if (c.doorSys) {
      home.write("DOOR.SYS", "BOB JONES\r\nCOM0\r\n0 BPS\r\n2\r\n1\r\n");
      o.args = {"/N1", "/3" + (home / "DOOR.SYS")};
    } else {
      o.args = {"/P0", "/N1", "/FBob", "/LJones", "/T2"};
    }
    o.env = caller::ansiTerminalEnvironment();
    o.env["GABBLER"] = home.path();
    o.env["SHELL"] = "/bin/sh";
    o.env["PS1"] = "sysop$ ";
    o.workingDir = home.path();
    o.rawTerminal = false;
    ASSERT_TRUE(bob.start(o)) << bob.error();
    ASSERT_TRUE(shows(bob, test::chatMenuPrompt));
    EXPECT_FALSE(bob.screen().contains("ALT-I")) << bob.screen().dump();
    ASSERT_TRUE(createChat(bob, home, 'A', "Weather"));
    ASSERT_TRUE(shows(bob, "BOB JONES"));
    const int bar = bob.screen().rows();
    ASSERT_TRUE(bob.waitUntil([&](const caller::ScreenModel& s) { return s.rowTrimmed(bar).find("TIME:") != std::string::npos; },
                              waitMs))
        << bob.screen().dump();
    const std::string timeBar = bob.screen().rowTrimmed(bar);
    EXPECT_EQ(timeBar.find("ALT-D"), std::string::npos) << timeBar;

    // ALT-J, ALT-I, ALT-D, cursor up (time), ALT-H (hang-up), ALT-R (back to the BBS) and
    // cursor down twice (with two minutes left: logged off at once), each in one write as
    // a terminal sends it.
    for (const char* key : {"\x1bj", "\x1bi", "\x1b" "d", "\x1b[A", "\x1bh", "\x1br", "\x1b[B", "\x1b[B"}) {
      bob.send(key);
      usleep(150 * 1000);
    }
    bob.type("echo x$((6*7))\r");
    bob.type("still here");
    ASSERT_TRUE(shows(bob, "still here"));
    EXPECT_FALSE(bob.screen().contains("x42")) << bob.screen().dump();
    EXPECT_FALSE(bob.screen().contains("sysop$")) << bob.screen().dump();
    EXPECT_FALSE(bob.screen().contains("Jump to Dos")) << bob.screen().dump();
    EXPECT_FALSE(bob.screen().contains("out of time")) << bob.screen().dump();
    EXPECT_EQ(bob.screen().rowTrimmed(bar), timeBar) << "the time did not change";
    EXPECT_EQ(membersIn(home, 1), 1) << "still in the chat";

    bob.hangUp();
    EXPECT_EQ(bob.waitExit(waitMs), 0);
    const std::string log = home.read("GB1.LOG");
    EXPECT_NE(log.find("BOB JONES entered Gabbler"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sorry, but you're out of time"), std::string::npos) << log;
  }
}

// A remote caller types the sysop's key sequences on his line: nothing happens there; the
// same keys on the sysop's own terminal work.
TEST(SysopShell, OnlyTheSysopsTerminalGivesTheShellNeverTheLine) {
  TempDir home;
  installChats(home);
  ConsoleDoor ann;
  ASSERT_TRUE(ann.start(home, test::remoteCallerArgs(2, "Ann", "Lee"), "gabbler",
                        {{"SHELL", "/bin/sh"}, {"PS1", "sysop$ "}}));
  ASSERT_TRUE(shows(ann.caller, test::chatMenuPrompt));
  ASSERT_TRUE(createChat(ann.caller, home, 'A', "Weather"));
  // In the chat ESC opens the caller's menu; its letters are the caller's commands.
  for (const char* key : {"\x1bj", "\x1bh", "\x1br"}) {
    ann.caller.send(key);
    usleep(150 * 1000);
    ann.caller.send("\x1b");
    usleep(150 * 1000);
  }
  ann.caller.type("echo x$((6*7))\r");
  EXPECT_FALSE(ann.sysop.screen().contains("x42")) << ann.sysop.screen().dump();
  EXPECT_FALSE(ann.caller.screen().contains("x42")) << ann.caller.screen().dump();
  EXPECT_FALSE(ann.caller.screen().contains("Shelling to DOS"));
  EXPECT_FALSE(ann.sysop.screen().contains("sysop$"));
  EXPECT_EQ(membersIn(home, 1), 1) << "still in the chat";

  // The sysop's ALT-J: a shell on his terminal, while the caller reads that he is away.
  ann.press(escape + "j");
  ASSERT_TRUE(shows(ann.sysop, "sysop$"));
  ASSERT_TRUE(shows(ann.caller, "Shelling to DOS"));
  ann.sysop.type("echo x$((6*7))\r");
  ASSERT_TRUE(shows(ann.sysop, "x42"));
  EXPECT_FALSE(ann.caller.screen().contains("x42"));
  ann.sysop.type("exit\r");
  ASSERT_TRUE(shows(ann.caller, "Returned from Shell"));
  ann.press(escape + "r");
  EXPECT_EQ(ann.sysop.waitExit(waitMs), 0);
}

// ESC M O, the recipient's line and the text, each typed when its prompt is there.
testing::AssertionResult typeOneLiner(Caller& c, int line, const std::string& text) {
  c.type(escape + "MO");
  if (testing::AssertionResult r = shows(c, "Send to (BBSLine) : "); !r) return r;
  c.type(std::to_string(line) + "\r");
  if (testing::AssertionResult r = shows(c, "Message: "); !r) return r;
  c.type(text + "\r");
  return testing::AssertionSuccess();
}

TEST(OneLinerProcess, TravelsBetweenTwoDoorsAndIsConfirmed) {
  TempDir home;
  installChats(home);
  auto ann = test::dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(createChat(*ann, home, 'A', "Weather"));
  auto bob = test::dial(home, 3, "Bob", "Jones");
  ASSERT_TRUE(bob);
  ASSERT_TRUE(joinChat(*bob, home, 'A', 2));
  ASSERT_TRUE(shows(*ann, "BOB JONES"));

  ASSERT_TRUE(typeOneLiner(*ann, 3, "Lunch at one?"));
  ASSERT_TRUE(shows(*bob, "Lunch at one?"));
  ASSERT_TRUE(shows(*bob, "Received private message from ANN LEE"));
  ASSERT_TRUE(ann->waitForRaw("Private one-liner sent to BOB JONES", waitMs));
  ASSERT_TRUE(shows(*ann, "BOB JONES received his message"));
  EXPECT_EQ(home.read("PRIVATE.CHT").substr(60, 60), padText("Lunch at one?", 60));
  ann->hangUp();
  bob->hangUp();
  EXPECT_EQ(ann->waitExit(waitMs), 0);
  EXPECT_EQ(bob->waitExit(waitMs), 0);
  EXPECT_TRUE(test::allChannelsFree(home));
}

// Mary's door is played by the test and never takes its events: Ann's arrival stays in
// her record, so she is busy for every one-liner.
TEST(OneLinerProcess, ABusyMemberIsTriedFiveTimesThenGivenUp) {
  TempDir home;
  installChats(home);
  std::string chats = home.read("CHATS.CHT");
  const std::string record = test::chatHeader(1, 0, 0, "20:00:00", "Weather") +
                             test::memberSlot("MARY", "STONE", 1, 24, 7);
  chats.replace(0, record.size(), record);
  home.write("CHATS.CHT", chats);
  std::string channelBytes = test::channels(home);
  channelBytes[0] = 7;
  home.write("CHANNELS.CHT", channelBytes);
  test::LiveChannels maryRuns{home.path()};
  ASSERT_TRUE(maryRuns.hold(1));
  std::string notify = home.read("NOTIFY.CHT");
  notify[0] = notify[1] = 0;
  home.write("NOTIFY.CHT", notify);

  auto ann = test::dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(joinChat(*ann, home, 'A', 2));
  ASSERT_TRUE(eventually([&] { return home.read("NOTIFY.CHT").substr(0, 2) == "\x01\x02"; }));
  ASSERT_TRUE(shows(*ann, "MARY STONE"));
  const std::string privateBefore = home.read("PRIVATE.CHT");

  const size_t from = ann->raw().size();
  ASSERT_TRUE(typeOneLiner(*ann, 7, "Are you there?"));
  ASSERT_TRUE(shows(*ann, "STONE is not responding, message not sent"));
  const std::string sent = ann->raw().substr(from);
  EXPECT_EQ(sent.find("MARY STONE is not responding [#2]"), std::string::npos);
  for (int attempt : {3, 4, 5})
    EXPECT_NE(sent.find("MARY STONE is not responding [#" + std::to_string(attempt) + "]"), std::string::npos)
        << attempt;
  EXPECT_EQ(home.read("PRIVATE.CHT"), privateBefore);
  EXPECT_EQ(home.read("NOTIFY.CHT").substr(0, 2), "\x01\x02");
  ann->hangUp();
  EXPECT_EQ(ann->waitExit(waitMs), 0);
}

// A Remote Access 1.x installation whose caller's EXITINFO.BBS lies in NODE2/: a remote
// call at 38400 BPS by ANN LEE, who paged in an earlier door (wants-chat byte set).
struct RemoteAccessCall {
  TempDir home;
  std::string record;
  RemoteAccessCall() {
    installChats(home, [](Configuration& c) {
      c.bbsType = 1;
      c.raVersion = 0;
    });
    record.assign(1000, '\0');
    auto* p = reinterpret_cast<uint8_t*>(record.data());
    putU16(p, 38400);
    p[241] = 7;
    record.replace(242, 7, "ANN LEE");
    putU16(p + 373, 100);   // security level
    p[360] = 8;             // ANSI
    putU16(p + 387, 5);     // minutes used today
    putU16(p + 389, 24);    // screen lines
    putU16(p + 435, 60);    // minutes left
    p[475] = 1;             // wants a chat
    home.write("NODE2/EXITINFO.BBS", record);
  }
  std::vector<std::string> args() const {
    return {"/P1", "/R38400", "/N2", "/7" + (home / "NODE2")};
  }
};

class KilledMidChat : public testing::TestWithParam<int> {};

TEST_P(KilledMidChat, TheRecordIsWrittenBackAndTheChannelFreed) {
  RemoteAccessCall call;
  const TempDir& home = call.home;
  Caller ann(24, 80);
  ASSERT_TRUE(test::startProgram(ann, home, call.args()));
  ASSERT_TRUE(createChat(ann, home, 'A', "Weather"));
  auto bob = test::dial(home, 3, "Bob", "Jones");
  ASSERT_TRUE(bob);
  ASSERT_TRUE(joinChat(*bob, home, 'A', 2));
  ASSERT_TRUE(shows(ann, "BOB JONES"));
  ann.type("half a sentence");

  ann.kill(GetParam());
  EXPECT_EQ(ann.waitExit(waitMs), 0);
  ASSERT_TRUE(shows(*bob, "ANN LEE has hung up"));
  EXPECT_EQ(membersIn(home, 1), 1);
  EXPECT_EQ(test::channels(home), std::string("\0\x03", 2) + std::string(6, '\0'));
  EXPECT_EQ(home.read("NOTIFY.CHT").substr(0, 2), std::string("\xFF\0", 2));
  // Written back: the page of the earlier door is answered, the name and speed untouched.
  const std::string after = home.read("NODE2/EXITINFO.BBS");
  ASSERT_EQ(after.size(), call.record.size());
  EXPECT_EQ(after[475], '\0');
  EXPECT_EQ(after.substr(0, 2), call.record.substr(0, 2));
  EXPECT_EQ(after.substr(241, 8), call.record.substr(241, 8));
  const std::string log = home.read("GB2.LOG");
  EXPECT_NE(log.find("ANN LEE entered Gabbler"), std::string::npos);
  EXPECT_NE(log.find("Carrier was dropped by user"), std::string::npos);
  bob->hangUp();
  EXPECT_EQ(bob->waitExit(waitMs), 0);
  EXPECT_TRUE(test::allChannelsFree(home));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledMidChat, testing::Values(SIGHUP, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGHUP ? "Hangup" : "Terminate");
                         });

}  // namespace
}  // namespace gabbler
