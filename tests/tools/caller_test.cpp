// The scripted caller with real processes: a program on a pseudo terminal, keys typed to
// it, carrier loss, a connection handed over as a descriptor, and a curses program whose
// own idea of the screen the caller's screen model must match.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/console.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/caller/caller.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using caller::StartOptions;

StartOptions run(const std::string& program, std::vector<std::string> args = {}) {
  StartOptions o;
  o.program = program;
  o.args = std::move(args);
  return o;
}

StartOptions shell(const std::string& script) { return run("/bin/sh", {"-c", script}); }

TEST(CallerTest, StartsAProgramOnAPseudoTerminalAndReadsItsScreen) {
  Caller c;
  ASSERT_TRUE(c.start(shell("printf 'hello\\033[2;5Hworld\\033[1;33m!'; exit 3"))) << c.error();
  ASSERT_TRUE(c.waitFor("world")) << c.screen().dump();
  EXPECT_EQ(c.waitExit(), 3);
  EXPECT_EQ(c.screen().rowTrimmed(1), "hello");
  EXPECT_EQ(c.screen().rowTrimmed(2), "    world!");
  EXPECT_EQ(c.screen().cell(2, 10).fg, 14);
  EXPECT_EQ(c.raw(), "hello\x1b[2;5Hworld\x1b[1;33m!");
}

TEST(CallerTest, TheLineIsARawTerminalOfTheScreensSize) {
  Caller c(30, 100);
  StartOptions o = shell("stty size; printf 'a\\nb'; test -t 0 && printf T; printf \"$GREETING\"; pwd");
  o.env["GREETING"] = "<hi>";
  o.workingDir = "/";
  ASSERT_TRUE(c.start(o)) << c.error();
  EXPECT_EQ(c.waitExit(), 0);
  // No CR is added to a line feed, and standard input is the terminal.
  EXPECT_EQ(c.raw(), "30 100\na\nbT<hi>/\n");
}

TEST(CallerTest, ASysopsTerminalKeepsTheSettingsOfANewTerminal) {
  Caller c;
  StartOptions o = shell("printf 'a\\nb'; read -r line; printf '<%s>' \"$line\"");
  o.rawTerminal = false;
  ASSERT_TRUE(c.start(o)) << c.error();
  ASSERT_TRUE(c.waitFor("b"));
  ASSERT_TRUE(c.send("x\r"));  // one write; the terminal turns CR into a line end and echoes
  EXPECT_EQ(c.waitExit(), 0);
  EXPECT_EQ(c.raw(), "a\r\nbx\r\n<x>");
}

TEST(CallerTest, TypesKeysAndTheProgramGetsThem) {
  Caller c;
  ASSERT_TRUE(c.start(shell("printf 'name? '; read -r line; printf 'got <%s>' \"$line\""))) << c.error();
  ASSERT_TRUE(c.waitFor("name?"));
  ASSERT_TRUE(c.type("Ann Lee\n", 5));
  ASSERT_TRUE(c.waitFor("got <Ann Lee>")) << c.screen().dump();
  EXPECT_EQ(c.waitExit(), 0);
}

TEST(CallerTest, HangingUpIsCarrierLossForTheProgram) {
  const std::string script = "printf ready; while read -r x; do :; done; exit 7";
  {
    // With the line as its controlling terminal the program gets SIGHUP.
    Caller c;
    ASSERT_TRUE(c.start(shell(script))) << c.error();
    ASSERT_TRUE(c.waitFor("ready"));
    c.hangUp();
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.waitExit(), 128 + SIGHUP);
  }
  {
    // Without it, reading the line fails.
    Caller c;
    StartOptions o = shell(script);
    o.controllingTerminal = false;
    o.stderrPath = "/dev/null";
    ASSERT_TRUE(c.start(o)) << c.error();
    ASSERT_TRUE(c.waitFor("ready"));
    c.hangUp();
    EXPECT_EQ(c.waitExit(), 7);
  }
}

TEST(CallerTest, WaitingEndsWhenTheProgramEndsOrTimeIsUp) {
  Caller c;
  ASSERT_TRUE(c.start(shell("printf 'bye'"))) << c.error();
  EXPECT_FALSE(c.waitFor("never shown", 60000));  // returns as soon as the line closes
  EXPECT_TRUE(c.peerClosed());
  EXPECT_TRUE(c.screen().contains("bye"));
  EXPECT_EQ(c.waitExit(), 0);

  Caller slow;
  ASSERT_TRUE(slow.start(shell("printf 'x'; exec sleep 30"))) << slow.error();
  EXPECT_FALSE(slow.waitFor("y", 200));
  EXPECT_TRUE(slow.waitQuiet(100));
  EXPECT_EQ(slow.waitExit(50), caller::stillRunning);
  slow.kill(SIGTERM);
  EXPECT_EQ(slow.waitExit(), 128 + SIGTERM);
}

TEST(CallerTest, AProgramThatCannotRunIsReported) {
  Caller c;
  EXPECT_FALSE(c.start(run("/nonexistent/gabbler")));
  EXPECT_NE(c.error().find("cannot run /nonexistent/gabbler"), std::string::npos) << c.error();
  StartOptions badDir = shell("exit 0");
  badDir.workingDir = "/nonexistent/directory";
  Caller d;
  EXPECT_FALSE(d.start(badDir));
}

TEST(CallerTest, UsesAConnectionHandedToIt) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Caller c;
  c.connect(pair[0]);
  ASSERT_EQ(write(pair[1], "\x16\x08\x02\x03" "door", 8), 8);
  ASSERT_TRUE(c.waitFor("door"));
  EXPECT_EQ(c.screen().find("door"), (caller::Position{2, 3}));
  ASSERT_TRUE(c.type("k"));
  char key = 0;
  ASSERT_EQ(read(pair[1], &key, 1), 1);
  EXPECT_EQ(key, 'k');
  // The cursor position request of a terminal is answered.
  ASSERT_EQ(write(pair[1], "\x1b[6n", 4), 4);
  ASSERT_TRUE(c.pump(10000));
  char reply[16] = {};
  ASSERT_EQ(read(pair[1], reply, sizeof reply), 6);
  EXPECT_STREQ(reply, "\x1b[2;7R");
  close(pair[1]);
  EXPECT_FALSE(c.waitFor("more"));
  EXPECT_TRUE(c.peerClosed());
  EXPECT_FALSE(c.type("late"));  // no SIGPIPE, just a failed send
  EXPECT_EQ(c.waitExit(), caller::noProcess);
}

// The screen model follows everything curses sends for TERM=ansi: each step of the probe
// leaves the caller's screen equal to the probe's own picture of it.
TEST(CallerTest, ScreenModelFollowsCursesOnAnAnsiTerminal) {
  test::TempDir dir;
  Caller c;
  c.screen().utf8 = true;
  StartOptions o = run(test::buildPath("curses_probe"), {dir.path()});
  o.env = caller::ansiTerminalEnvironment();
  ASSERT_TRUE(c.start(o)) << c.error();
  auto picture = [](const caller::ScreenModel& s) {
    std::string out;
    for (int r = 1; r <= s.rows(); ++r) out += s.rowTrimmed(r) + "\n";
    return out;
  };
  for (int step = 0; step <= 4; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::string file = "step" + std::to_string(step) + ".txt";
    if (step > 0) {
      ASSERT_TRUE(c.type("x"));
    }
    bool same = c.waitUntil(
        [&](const caller::ScreenModel& s) { return dir.exists(file) && picture(s) == dir.read(file); },
        20000);
    ASSERT_TRUE(same) << "caller's screen:\n"
                      << c.screen().dump() << "curses' screen:\n"
                      << (dir.exists(file) ? platform::cp437ToUtf8(dir.read(file)) : "(none)");
    if (step == 0) {
      EXPECT_EQ(c.screen().cell(1, 1).ch, 0xDA);  // frame corner
      EXPECT_EQ(c.screen().cell(5, 3).fg, 12);    // bold red
      EXPECT_EQ(c.screen().cell(5, 3).bg, 1);     // on blue
    }
  }
  ASSERT_TRUE(c.type("x"));
  EXPECT_EQ(c.waitExit(), 0);
}

TEST(CallerCommandTest, RunsItsStepsAndPrintsTheScreen) {
  auto ok = test::runProgram(
      test::buildPath("gbcaller"),
      {"--rows", "5", "--wait", "name?", "--type", "Bo\\x62\\n", "--", "/bin/sh", "-c",
       "printf 'name? '; read -r n; printf '\\033[3;4Hhi %s' \"$n\"; exit 4"});
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_NE(ok.output.find("gbcaller: exit status 4"), std::string::npos) << ok.output;
  EXPECT_NE(ok.output.find("\n   hi Bob\n"), std::string::npos) << ok.output;

  auto missed = test::runProgram(test::buildPath("gbcaller"),
                                 {"--timeout", "1", "--wait", "never", "--", "/bin/sh", "-c",
                                  "printf x; sleep 5"});
  EXPECT_EQ(missed.exitCode, 1) << missed.output;
  EXPECT_EQ(test::runProgram(test::buildPath("gbcaller"), {"--rows"}).exitCode, 2);
}

}  // namespace
}  // namespace gabbler
