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

}  // namespace
}  // namespace gabbler
