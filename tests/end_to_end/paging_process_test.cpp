// Real door processes: a caller pages the sysop from a chat of two; the other member, the
// sysop's console and the caller's screen each show it.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace gabbler
