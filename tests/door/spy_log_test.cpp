// The spy log: appended in compatibility mode, twelve attempts, six failures at most.
#include "door/exchange/spy_log.hpp"

#include <gtest/gtest.h>

#include "tests/support/exchange_fixture.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::ExchangeFixture;

struct Spying : ExchangeFixture {
  Spying() {
    door.session.spyMode = true;
    door.session.spyFileName = dir / "CHAT_B.TXT";
  }
  // Counts attempts, failed ones included, and matches the bare file name so that other files
  // opened through the same scripted layer do not add to the number.
  int spyOpens() {
    int n = 0;
    for (const auto& o : scripted.opens) n += o.name == "CHAT_B.TXT";
    return n;
  }
};

TEST(SpyLog, AppendsLinesWithTheLineNumberInCompatibilityMode) {
  Spying f;
  // The older line has to survive in front of the new ones, which shows that opening appends and
  // does not truncate.
  f.dir.write("CHAT_B.TXT", "7] earlier\r\n");
  openSpyLog(f.door);
  ASSERT_TRUE(f.door.exchange.spyLogOpen);
  writeSpyLine(f.door, "John Smith joined the chat");
  writeSpyLine(f.door, "hello");
  closeSpyLog(f.door);
  EXPECT_FALSE(f.door.exchange.spyLogOpen);
  EXPECT_EQ(f.dir.read("CHAT_B.TXT"),
            "7] earlier\r\n3] John Smith joined the chat\r\n3] hello\r\n");
  ASSERT_EQ(f.scripted.opens.size(), 1u);
  EXPECT_EQ(f.scripted.opens[0].share, Share::compatibility);
  writeSpyLine(f.door, "not open");  // ignored
  EXPECT_EQ(f.spyOpens(), 1);
}

TEST(SpyLog, NothingWhenSpyLoggingIsOff) {
  Spying f;
  f.door.session.spyMode = false;
  openSpyLog(f.door);
  EXPECT_FALSE(f.door.exchange.spyLogOpen);
  EXPECT_EQ(f.spyOpens(), 0);
}

TEST(SpyLog, HeldByAnotherInstanceTwelveAttemptsThenLoggedAndAfterSixFailuresOff) {
  Spying f;
  test::HeldChild holder([&] {
    PosixFiles files;
    Handle h;
    return files.open(f.dir / "CHAT_B.TXT", Access::write, Share::compatibility,
                      createFile | appendOnly, h);
  });
  ASSERT_TRUE(holder.ready());
  const int32_t start = f.clock.ticks();
  openSpyLog(f.door);
  EXPECT_FALSE(f.door.exchange.spyLogOpen);
  EXPECT_EQ(f.spyOpens(), 12);
  // Pauses fall between attempts, so twelve attempts have eleven: at least 99 ticks, and fewer
  // than 111 with the slack allowed here.
  EXPECT_GE(f.clock.ticks() - start, 11 * 9);  // eleven pauses of 9 ticks
  EXPECT_LT(f.clock.ticks() - start, 11 * 9 + 12);
  EXPECT_EQ(f.door.exchange.spyOpenFailures, 1);
  size_t waits = 0;
  for (const std::string& line : f.console.lines)
    waits += line == "\xFE Waiting for access to " + f.dir.path() + "CHAT_B.TXT";
  EXPECT_EQ(waits, 11u);
  EXPECT_NE(f.log().find("Unable to write to " + f.dir.path() + "CHAT_B.TXT"), std::string::npos);
  // Five more failed opens bring the count from 1 to 6. Each one runs its full twelve attempts,
  // which makes 6 * 12 = 72 opens in all.
  for (int i = 0; i < 5; ++i) openSpyLog(f.door);
  EXPECT_EQ(f.door.exchange.spyOpenFailures, 6);
  holder.release();
  // The file is free again by now, yet the log stays closed and the number of opens stays at 72:
  // after the sixth failure openSpyLog no longer tries.
  openSpyLog(f.door);
  EXPECT_FALSE(f.door.exchange.spyLogOpen);
  EXPECT_EQ(f.spyOpens(), 72);
}

TEST(SpyLog, InstancesAppendingTogetherNeverMixTheirLines) {
  test::TempDir dir;
  const std::string name = dir / "CHAT_A.TXT";
  constexpr int batches = 40;
  const std::vector<int> codes = test::runTogether(3, [&](int i) {
    test::ChildDoor child(dir.path(), 1, 4, 10 + i);
    child.door.session.spyMode = true;
    child.door.session.spyFileName = name;
    for (int b = 0; b < batches; ++b) {
      openSpyLog(child.door);
      // A failed open becomes the child's exit code, so a batch that was never written shows up in
      // codes and not only as missing lines.
      if (!child.door.exchange.spyLogOpen) return 1;
      for (int line = 0; line < 5; ++line)
        writeSpyLine(child.door, "batch " + std::to_string(b) + " line " + std::to_string(line));
      closeSpyLog(child.door);
    }
    return 0;
  });
  EXPECT_EQ(codes, std::vector<int>(3, 0));
  const std::vector<std::string> lines = splitLines(dir.read("CHAT_A.TXT"));
  // 3 children * 40 batches * 5 lines = 600. The exact count also protects the loop below, which
  // indexes four lines past each batch start.
  ASSERT_EQ(lines.size(), 3u * batches * 5);
  // Every batch of five stays together.
  for (size_t at = 0; at < lines.size(); at += 5)
    for (size_t k = 1; k < 5; ++k) {
      // The start of a line identifies its writer and its last character is the line's number
      // within the batch, so a foreign or misplaced line breaks one of the two checks.
      EXPECT_EQ(lines[at + k].substr(0, 3), lines[at].substr(0, 3));
      EXPECT_EQ(lines[at + k].back(), char('0' + k));
    }
}

}  // namespace
}  // namespace gabbler
