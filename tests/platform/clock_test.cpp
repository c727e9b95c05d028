/*
 * Checks tick counts and dates on both sides of midnight with a clock that is moved by hand, and
 * the range of the real clock's readings.
 */
#include <gtest/gtest.h>

#include "common/ticks.hpp"
#include "platform/clock.hpp"
#include "platform/testing/fake_clock.hpp"

namespace gabbler {
namespace {

TEST(Ticks, ElapsedSecondsFollowTheDoorsArithmetic) {
  // Equal readings count as 1 second, not 0; 182 ticks, at about 18.2 a second, give 10.
  EXPECT_EQ(elapsedSeconds(100, 100), 1);
  EXPECT_EQ(elapsedSeconds(0, 182), 10);
  EXPECT_EQ(elapsedSeconds(1573000, 85), elapsedSeconds(0, 170)) << "midnight wrap";
}

TEST(FakeClock, WrapsTicksAtMidnightAndMovesTheDate) {
  platform::FakeClock clock({2026, 12, 31, 23, 59, 55, 4});
  int32_t before = clock.ticks();
  EXPECT_GT(before, 1572900);
  clock.advanceSeconds(10);
  EXPECT_LT(clock.ticks(), 100);
  platform::DateTime d = clock.now();
  EXPECT_EQ(d.year, 2027);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.second, 5);
  // The weekday has to move with the date: Thursday, 4, becomes Friday, 5.
  EXPECT_EQ(d.weekday, 5);
  EXPECT_NEAR(tickDifference(before, clock.ticks()), 182, 1) << "ten seconds across midnight";
}

TEST(FakeClock, AdvanceTicksMatchesTheTickRate) {
  platform::FakeClock clock({2026, 3, 7, 12, 0, 0, 6});
  int32_t start = clock.ticks();
  clock.advanceTicks(180);
  EXPECT_NEAR(clock.ticks() - start, 180, 1);
}

TEST(PosixClock, TicksAreWithinTheDay) {
  platform::PosixClock clock;
  int32_t t = clock.ticks();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1573100);
  int wait = clock.millisecondsToNextTick();
  EXPECT_GE(wait, 1);
  EXPECT_LE(wait, 55);
}

}  // namespace
}  // namespace gabbler
