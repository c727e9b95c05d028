// The demo's local doors: each one started while the others run takes the next line and a
// name of its own, so that two of them can chat.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/door_processes.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::TempDir;

// A demo installation as demo.sh makes it.
void makeDemo(const TempDir& home) {
  ASSERT_EQ(test::runProgram(test::buildPath("gbdemo"), {home.path()}, {}, home.path()).exitCode, 0);
  ASSERT_EQ(test::runProgram(test::buildPath("gbsetup"), {"/R"}, {{"GABBLER", home.path()}}, home.path()).exitCode, 0);
}

std::unique_ptr<Caller> startDemoDoor(const TempDir& home) {
  auto c = std::make_unique<Caller>(25, 80);
  c->screen().utf8 = true;
  caller::StartOptions o;
  o.program = "/bin/bash";
  o.args = {test::sourcePath("tools/demo/demo_door.sh"), test::buildPath("")};
  o.env = caller::ansiTerminalEnvironment();
  o.env["GABBLER"] = home.path();
  o.workingDir = home.path();
  o.rawTerminal = false;
  if (!c->start(o)) {
    ADD_FAILURE() << c->error();
    return nullptr;
  }
  return c;
}

TEST(DemoDoors, ASecondDoorTakesTheNextLineAndJoinsTheFirst) {
  TempDir home;
  makeDemo(home);
  // The demo's own help file and page tune, so that "?" and paging work once switched on.
  EXPECT_NE(home.read("CHATINFO.TXT").find("Welcome"), std::string::npos);
  EXPECT_EQ(home.read("GABBLER.RAM").rfind("TONE ", 0), 0u);
  auto sysop = startDemoDoor(home);
  ASSERT_TRUE(sysop);
  ASSERT_TRUE(test::shows(*sysop, test::chatMenuPromptEnd));
  ASSERT_TRUE(test::createChat(*sysop, home, 'A', "Demo"));

  auto guest = startDemoDoor(home);
  ASSERT_TRUE(guest);
  ASSERT_TRUE(test::joinChat(*guest, home, 'A', 2));
  guest->type("hello sysop");
  ASSERT_TRUE(test::shows(*sysop, "hello sysop"));
  ASSERT_TRUE(test::shows(*sysop, "GUEST LINE1"));
  // The demo's example macros are on.
  guest->type(" brb");
  ASSERT_TRUE(test::shows(*sysop, "hello sysop be right back"));
  const std::string log = home.read("GABBLER.LOG");
  EXPECT_NE(log.find("The Sysop entered Gabbler"), std::string::npos) << log;
  EXPECT_NE(log.find("GUEST LINE1 entered Gabbler"), std::string::npos) << log;

  // The first line is free again once its door is gone: a third door takes it.
  sysop->hangUp();
  EXPECT_EQ(sysop->waitExit(test::processWaitMs), 0);
  auto third = startDemoDoor(home);
  ASSERT_TRUE(third);
  ASSERT_TRUE(test::shows(*third, test::chatMenuPromptEnd));
  EXPECT_TRUE(test::eventually([&] { return home.read("GABBLER.LOG").find("> ", log.size()) != std::string::npos; }));
  guest->hangUp();
  third->hangUp();
  EXPECT_EQ(guest->waitExit(test::processWaitMs), 0);
  EXPECT_EQ(third->waitExit(test::processWaitMs), 0);
  const std::string after = home.read("GABBLER.LOG").substr(log.size());
  EXPECT_NE(after.find("The Sysop entered Gabbler"), std::string::npos) << after;
}

}  // namespace
}  // namespace gabbler
