// Real door processes: a caller pages the sysop from a chat of two; the other member, the
// sysop's console and the caller's screen each show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/door_processes.hpp"
#include "tests/support/pty_pair.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::createChat;
using test::installChats;
using test::joinChat;
using test::shows;
using test::TempDir;

constexpr int waitMs = test::processWaitMs;

// A door with a console of its own, watched by the sysop, whose caller is on the serial
// line GABBLER_COM1 names (a pseudo terminal the test holds).
struct ConsoleDoor {
  test::PtyPair line{false};
  Caller sysop{25, 80};
  Caller caller{24, 80};

  bool start(const TempDir& home, const std::vector<std::string>& args) {
    caller::StartOptions o;
    o.program = test::buildPath("gabbler");
    o.args = args;
    o.env = caller::ansiTerminalEnvironment();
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
};

TEST(PagingProcesses, ACallerPagesFromAChatOfTwo) {
  TempDir home;
  installChats(home, [&](Configuration& c) {
    c.pagingAllowed = 1;
    c.pageTunePath = home.path() + "GABBLER.RAM";
    c.tuneMaxSeconds = 0;
  });
  home.write("GABBLER.RAM", "TONE 440 24\r\nWAIT 12\r\nTONE 660 24\r\n");
  home.write("GB24PAGE.CTL", "ann_lee\r\n");  // whatever the hour of the test run
  ConsoleDoor ann;
  ASSERT_TRUE(ann.start(home, test::remoteCallerArgs(2, "Ann", "Lee")));
  ASSERT_TRUE(shows(ann.sysop, "\xFE User can page 24 hours a day"));
  ASSERT_TRUE(createChat(ann.caller, home, 'A', "Help"));
  auto bob = test::dial(home, 3, "Bob", "Jones");
  ASSERT_TRUE(bob);
  ASSERT_TRUE(joinChat(*bob, home, 'A', 2));
  ASSERT_TRUE(shows(ann.caller, "BOB JONES"));

  ann.caller.type("\x1b");
  ASSERT_TRUE(shows(ann.caller, "[P]age Sysop"));
  ann.caller.type("P");
  EXPECT_TRUE(shows(ann.caller, "Playing a tune for the sysop"));
  EXPECT_TRUE(shows(*bob, "ANN LEE is paging the Sysop"));
  EXPECT_TRUE(shows(ann.sysop, "> CHAT REQUESTED, START YOUR OWN GABBLER or PRESS ALT-D to Chat"));
  EXPECT_TRUE(shows(ann.sysop, " WANTS CHAT "));
  // The tune ends by itself and the caller is told what else he can do.
  EXPECT_TRUE(shows(ann.caller, "Try writing a message to the sysop in the BBS"));

  // A second page: still waiting for the sysop, so the page counts again.
  ann.caller.type("\x1b");
  ASSERT_TRUE(shows(ann.caller, "[P]age Sysop"));
  ann.caller.type("P");
  EXPECT_TRUE(shows(ann.caller, "Playing a tune for the sysop"));

  // A sysop key answers the page: the caller no longer waits for a chat (errorlevel 0, not 1).
  ann.sysop.send("\x1br");
  EXPECT_TRUE(shows(ann.caller, "Gabbler V2.51 returning to Test BBS"));
  EXPECT_EQ(ann.sysop.waitExit(waitMs), 0);
  bob->hangUp();
  EXPECT_EQ(bob->waitExit(waitMs), 0);
}

// The page command runs through the real /bin/sh and records its arguments. The other member is told that the caller went
// into the shell, came back and pages, in that order, and the caller is never told that
// the other member "is not responding" (the three events go back to back).
TEST(PagingProcesses, ThePageCommandRunsWhileTheOtherMemberIsTold) {
  TempDir home;
  home.write("record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n");
  std::filesystem::permissions(home.path() + "record.sh", std::filesystem::perms::owner_all);
  installChats(home, [&](Configuration& c) {
    c.pagingAllowed = 1;
    c.pageTunePath = home.path() + "GABBLER.RAM";
    c.pageShellEnabled = 1;
    c.pageShellCommand = "OUT=" + home.path() + "ARGS.TXT " + home.path() + "record.sh *S *N *L *R";
  });
  home.write("GABBLER.RAM", "TONE 440 24\r\n");
  home.write("GB24PAGE.CTL", "ann_lee\r\n");
  auto ann = test::dial(home, 2, "Ann", "Lee");
  auto bob = test::dial(home, 3, "Bob", "Jones");
  ASSERT_TRUE(ann && bob);
  ASSERT_TRUE(createChat(*ann, home, 'A', "Help"));
  ASSERT_TRUE(joinChat(*bob, home, 'A', 2));
  ASSERT_TRUE(shows(*ann, "BOB JONES"));
  ann->type("\x1b");
  ASSERT_TRUE(shows(*ann, "[P]age Sysop"));
  ann->type("P");
  test::Callers both = {ann.get(), bob.get()};
  ASSERT_TRUE(test::waitAll(both, [&] { return bob->raw().find("is paging the Sysop") != std::string::npos; }))
      << bob->screen().dump();
  const std::string told = bob->raw();
  const size_t shelled = told.find("shelled to DOS"), back = told.find("returned from his shell to DOS"),
               paging = told.find("is paging the Sysop");
  EXPECT_NE(shelled, std::string::npos);
  EXPECT_LT(shelled, back);
  EXPECT_NE(back, std::string::npos);
  EXPECT_LT(back, paging);
  EXPECT_TRUE(test::waitAll(both, [&] { return home.exists("ARGS.TXT"); }));
  std::vector<std::string> argv;
  std::istringstream lines(home.read("ARGS.TXT"));
  for (std::string line; std::getline(lines, line);) argv.push_back(line);
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[0], home.path() + "GABBLER.RAM");
  EXPECT_EQ(argv[1], "ANN_LEE");
  EXPECT_EQ(argv[2], "2");
  EXPECT_EQ(argv[3], "[No_Reason_Specified]");
  EXPECT_EQ(ann->raw().find("not responding"), std::string::npos) << ann->screen().dump();
  bob->hangUp();
  ann->hangUp();
}

// The caller runs the user-side GBP program (the real gbterm, which answers the door's
// hello and logs the tone frames it receives): the tune he pages with is played on his
// side too, tone by tone, with the tune's frequencies and durations.
TEST(PagingProcesses, AGbpCallerHearsTheTuneHePagesWith) {
  TempDir home;
  installChats(home, [&](Configuration& c) {
    c.pagingAllowed = 1;
    c.pageTunePath = home.path() + "TONES.RAM";
    c.tuneMaxSeconds = 0;
  });
  // Durations in sixths of a tick; a frequency below 37 Hz is neither sound nor frame.
  home.write("TONES.RAM", "TONE 440 24\r\nWAIT 12\r\nTONE 660 36\r\nTONE 20 500\r\nnoise\r\nTONE 1000 6\r\n");
  home.write("GB24PAGE.CTL", "ann_lee\r\n");  // whatever the hour of the test run
  const std::string log = home.path() + "gbterm.log";
  std::vector<std::string> args = {"--tones", "--log", log, "--dir", home.path(), "--",
                                   test::buildPath("gabbler")};
  for (const std::string& a : test::remoteCallerArgs(2, "Ann", "Lee")) args.push_back(a);
  Caller ann(24, 80);
  ASSERT_TRUE(test::startProgram(ann, home, args, {}, "gbterm"));
  ASSERT_TRUE(createChat(ann, home, 'A', "Tunes"));
  ann.type("\x1b");
  ASSERT_TRUE(shows(ann, "[P]age Sysop"));
  ann.type("P");
  EXPECT_TRUE(shows(ann, "Playing a tune for the sysop (and you via GBP)"));
  // gbterm's log: what it told its user, the tones as it received them.
  auto logged = [&] { return home.exists("gbterm.log") ? home.read("gbterm.log") : std::string(); };
  const std::string tones = "Tone 440 Hz, 4 ticks\nTone 660 Hz, 6 ticks\nTone 1000 Hz, 1 ticks\n";
  EXPECT_TRUE(shows(ann, "Try writing a message to the sysop in the BBS"));
  EXPECT_TRUE(test::waitAll({&ann}, [&] { return logged().find(tones) != std::string::npos; }))
      << logged() << ann.screen().dump();
  ann.send("\x1d");  // gbterm's quit key: the GBP session ends, then the line
  EXPECT_EQ(ann.waitExit(waitMs), 0) << ann.screen().dump();
  EXPECT_EQ(logged(), "GBP session established\n" + tones);
}

}  // namespace
}  // namespace gabbler
