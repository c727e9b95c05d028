// Pacing by the line's speed where the output queue cannot be seen: a pseudo terminal
// hides it, a socket and the internal driver's ring show it.
#include <gtest/gtest.h>

#include <string>

#include "door/serial/line.hpp"
#include "door/serial/line_pace.hpp"
#include "door/serial/output.hpp"
#include "platform/line.hpp"
#include "tests/support/line_fixture.hpp"

namespace gabbler {
namespace {

struct PaceCase {
  test::LineMode mode;
  bool paced;
};

class LinePace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(LinePace, OnlyALineThatHidesItsQueueIsPaced) {
  test::LineFixture f(GetParam().mode);
  f.door.session.commSpeed = 9600;
  openComm(f.door);
  EXPECT_EQ(linePaced(f.door), GetParam().paced);
  ASSERT_EQ(lineBacklog(f.door), 0);
  sendString(f.door, std::string(960, 'p'));  // a second of the line
  EXPECT_EQ(lineRunsAhead(f.door), GetParam().paced);
  if (!GetParam().paced) return;
  EXPECT_EQ(lineBacklog(f.door), 960);
  EXPECT_EQ(lineCatchUpMs(f.door), 950);  // down to the 50 ms a block may start on
  f.clock.advanceMilliseconds(500);
  EXPECT_EQ(lineBacklog(f.door), 480);
  f.clock.advanceMilliseconds(500);
  EXPECT_FALSE(lineRunsAhead(f.door));
  EXPECT_EQ(lineBacklog(f.door), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, LinePace,
                         ::testing::Values(PaceCase{test::LineMode::fossilPty, true},
                                           PaceCase{test::LineMode::fossilSocket, false},
                                           PaceCase{test::LineMode::internalPty, false}),
                         [](const auto& info) {
                           switch (info.param.mode) {
                             case test::LineMode::fossilPty: return std::string("fossilPty");
                             case test::LineMode::fossilSocket: return std::string("fossilSocket");
                             default: return std::string("internalPty");
                           }
                         });

TEST(LinePaceClock, TheLineKeepsDrainingAcrossMidnight) {
  test::LineFixture f(test::LineMode::fossilPty);
  f.door.session.commSpeed = 9600;
  f.clock.set(platform::DateTime{2026, 3, 7, 23, 59, 59, 6});
  f.clock.advanceMilliseconds(800);
  openComm(f.door);
  ASSERT_EQ(lineBacklog(f.door), 0);
  sendString(f.door, std::string(960, 'm'));
  f.clock.advanceMilliseconds(400);  // 00:00:00.200
  EXPECT_EQ(lineBacklog(f.door), 576);
}

// The door looks at the line as often as it likes (every idle step): the count must go down
// at the line's speed however small the steps between looks.
class LinePaceLooks : public ::testing::TestWithParam<int> {};

TEST_P(LinePaceLooks, LookingOftenDoesNotSlowTheLineDown) {
  test::LineFixture f(test::LineMode::fossilPty);
  f.door.session.commSpeed = 9600;  // 0.96 bytes a millisecond: every look rounds
  openComm(f.door);
  sendString(f.door, std::string(960, 'q'));
  const int step = GetParam();
  for (int ms = 0; ms + step <= 500; ms += step) {
    f.clock.advanceMilliseconds(step);
    lineBacklog(f.door);
    lineRunsAhead(f.door);
  }
  f.clock.advanceMilliseconds(500 % step);
  EXPECT_EQ(lineBacklog(f.door), 480);
  // A write in between counts on from what is still ahead.
  sendString(f.door, std::string(96, 'r'));
  EXPECT_EQ(lineBacklog(f.door), 576);
  for (int ms = 0; ms + step <= 600; ms += step) {
    f.clock.advanceMilliseconds(step);
    lineBacklog(f.door);
  }
  f.clock.advanceMilliseconds(600 % step);
  EXPECT_EQ(lineBacklog(f.door), 0);
  EXPECT_EQ(lineCatchUpMs(f.door), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, LinePaceLooks, ::testing::Values(1, 2, 3, 7, 55));

TEST(LinePaceClock, AnAnswerCountsWhatWasWrittenSinceItsFrame) {
  test::LineFixture f(test::LineMode::fossilPty);
  f.door.session.commSpeed = 38400;
  openComm(f.door);
  sendString(f.door, std::string(3840, 'w'));  // a window end's frame among a second of bytes
  const uint64_t mark = f.door.serial.bytesWritten;
  sendString(f.door, std::string(384, 'x'));
  f.clock.advanceMilliseconds(10);
  lineCaughtUp(f.door, mark);  // its answer: everything before the mark has left
  EXPECT_EQ(lineBacklog(f.door), 384);
  f.clock.advanceMilliseconds(50);
  EXPECT_EQ(lineBacklog(f.door), 192);
  lineCaughtUp(f.door, mark);  // a repeated answer changes nothing
  EXPECT_EQ(lineBacklog(f.door), 192);
}

}  // namespace
}  // namespace gabbler
