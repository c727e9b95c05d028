// Users on other lines between two real door processes on a Remote Access 2.x BBS: the
// caller on line 1 asks the caller on line 2 into the chat; the door on line 2, waiting in
// its chat menu, finds NODE2.RA, shows the invitation and deletes the file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_processes.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::TempDir;

const std::string actionBar =
    "[S]end msg [A]sk user to come [F]orce user to come [ENTER] Refresh  [ESC] Return";

// A Remote Access 2.x user-online record as the BBS writes it.
std::string raRecord(const std::string& name, int line) {
  std::string r(214, '\0');
  r[0] = char(name.size());
  r.replace(1, name.size(), name);
  r[72] = char(line);
  r[101] = 6;  // "RealTimeConference"
  return r;
}

TEST(OtherLinesProcess, AskedCallerSeesTheInvitationAndTheFileGoes) {
  TempDir home;
  test::installChats(home, [&](Configuration& c) {
    c.bbsType = 1;
    c.raVersion = 1;
    c.semaphoreDir = home.path();
  });
  // Written by the BBS, in its own case.
  home.write("useron.bbs", raRecord("Ann Lee", 1) + raRecord("Bob Jones", 2));
  const std::map<std::string, std::string> env = {{"RA", home.path()}};

  Caller ann(24, 80), bob(24, 80);
  ASSERT_TRUE(test::startProgram(ann, home, test::remoteCallerArgs(1, "Ann", "Lee"), env));
  ASSERT_TRUE(test::startProgram(bob, home, test::remoteCallerArgs(2, "Bob", "Jones"), env));
  ASSERT_TRUE(test::shows(bob, ", [U] view Users"));
  ASSERT_TRUE(test::shows(ann, ", [U] view Users"));

  ann.type("U");
  ASSERT_TRUE(test::shows(ann, actionBar));
  EXPECT_TRUE(ann.screen().contains("  2   Bob Jones"));
  ann.type("A");
  ASSERT_TRUE(test::shows(ann, "Users BBSLine : "));
  ann.type("2\r");
  ASSERT_TRUE(test::shows(ann, "Message sent on-line to Bob Jones, press [ENTER]"));
  EXPECT_TRUE(home.exists("NODE2.RA"));

  // Line 2's periodic check finds the file while its caller sits in the chat menu.
  ASSERT_TRUE(test::shows(bob, "There is a message for you from ANN LEE on node 1:"));
  // The page's last line first: the lines before it are on the screen by then.
  ASSERT_TRUE(test::shows(bob, "Press [ENTER] when finished"));
  EXPECT_TRUE(bob.screen().contains("\"Please come and join me for a Chat in Gabbler\""));
  bob.type("\r");
  EXPECT_TRUE(test::eventually([&] { return !home.exists("NODE2.RA"); }));
  bob.type("\r");
  ASSERT_TRUE(test::shows(bob, ", [U] view Users"));

  ann.type("\r");
  ASSERT_TRUE(test::shows(ann, actionBar));
  ann.type("\x1b");
  ASSERT_TRUE(test::shows(ann, ", [U] view Users"));
  ann.type("\x1b");
  bob.type("\x1b");
  EXPECT_EQ(ann.waitExit(test::processWaitMs), 0);
  EXPECT_EQ(bob.waitExit(test::processWaitMs), 0);
  EXPECT_EQ(home.read("useron.bbs"), raRecord("Ann Lee", 1) + raRecord("Bob Jones", 2));
}

}  // namespace
}  // namespace gabbler
