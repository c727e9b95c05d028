// The simulated wire's timing on a clock of our own: a relay that wakes on time, late or
// very late must still carry the line's rate, and a sender with nothing to send must not
// get wire time it did not use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tools/linesim/wire.hpp"

namespace gabbler {
namespace {

using linesim::Wire;

constexpr int64_t ms = 1000000;
constexpr int64_t second = 1000 * ms;

struct Relayed {
  int64_t delivered = 0;  // bytes across the wire by the end
  Wire wire;
};

// A sender that always has bytes waiting, and a relay that wakes `lateNs` after the time
// the wire asks for; counts the bytes across the wire by `lengthNs` (the relay goes on a
// while longer: bytes read late may have crossed before it).
Relayed relayBusySender(long bitRate, int64_t lateNs, int64_t lengthNs) {
  Relayed run;
  run.wire.byteNs = 10 * second / bitRate;
  const int64_t byteNs = run.wire.byteNs;
  int64_t now = 0;
  while (now < lengthNs + 2 * second) {
    int64_t lookAt = now;
    const size_t budget = linesim::wireBudget(run.wire, now, 65536, lookAt);
    if (budget == 0) {
      now = std::max(now, lookAt) + lateNs;
      continue;
    }
    // The bytes of one read cross one after another, the last at `last`: count those
    // across by the end.
    const int64_t last = linesim::wireTake(run.wire, now, budget, budget);
    const int64_t beyond = last <= lengthNs ? 0 : (last - lengthNs + byteNs - 1) / byteNs;
    run.delivered += std::max<int64_t>(0, int64_t(budget) - beyond);
  }
  return run;
}

struct Lateness {
  long bitRate;
  int64_t lateNs;
};

class WireRate : public ::testing::TestWithParam<Lateness> {};

TEST_P(WireRate, CarriesTheLineRateHoweverLateTheRelayWakes) {
  const Lateness l = GetParam();
  const Relayed run = relayBusySender(l.bitRate, l.lateNs, 10 * second);
  const int64_t expected = l.bitRate;  // bytes in 10 seconds at 10 bits a byte
  EXPECT_GE(run.delivered, expected - 1);
  EXPECT_LE(run.delivered, expected);
  EXPECT_EQ(run.wire.idleNs, 0);
  EXPECT_EQ(run.wire.gaps, 0u);
  if (l.lateNs > 10 * ms) {
    EXPECT_GT(run.wire.caughtUpNs, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Relays, WireRate,
                         ::testing::Values(Lateness{9600, 0}, Lateness{9600, 40 * ms},
                                           Lateness{38400, 3 * ms}, Lateness{38400, 250 * ms},
                                           Lateness{115200, 0}, Lateness{115200, 2 * ms},
                                           Lateness{115200, 20 * ms},
                                           Lateness{115200, 900 * ms}),
                         [](const auto& info) {
                           return "At" + std::to_string(info.param.bitRate) + "Late" +
                                  std::to_string(info.param.lateNs / ms) + "ms";
                         });

TEST(Wire, AnIdleSenderGetsNoWireTimeBack) {
  Wire w;
  w.byteNs = 10 * second / 9600;
  int64_t lookAt = 0;
  // 10 bytes, all the sender had; then it writes again a second later.
  ASSERT_EQ(linesim::wireBudget(w, 0, 10, lookAt), 10u);
  EXPECT_EQ(linesim::wireTake(w, 0, 10, 64), 10 * w.byteNs);
  const int64_t later = second;
  EXPECT_EQ(linesim::wireBudget(w, later, 65536, lookAt), size_t(linesim::fifoBytes));
  EXPECT_EQ(linesim::wireTake(w, later, 64, 64), later + 64 * w.byteNs);
  EXPECT_EQ(w.idleNs, later - 10 * w.byteNs);
  EXPECT_EQ(w.gaps, 1u);
  EXPECT_EQ(w.longestGapNs, later - 10 * w.byteNs);
  EXPECT_EQ(w.caughtUpNs, 0);
}

TEST(Wire, AReadThatFoundNothingEndsTheCatchingUp) {
  Wire w;
  w.byteNs = 10 * second / 38400;
  int64_t lookAt = 0;
  const size_t first = linesim::wireBudget(w, 0, 65536, lookAt);
  linesim::wireTake(w, 0, first, first);  // took all it was offered: the sender may have more
  linesim::wireSenderIdle(w);             // ... but the next read found nothing
  const int64_t later = w.freeAt + 100 * ms;
  EXPECT_EQ(linesim::wireBudget(w, later, 65536, lookAt), size_t(linesim::fifoBytes));
  EXPECT_EQ(linesim::wireTake(w, later, 5, 64), later + 5 * w.byteNs);
  EXPECT_EQ(w.idleNs, 100 * ms);
  EXPECT_EQ(w.caughtUpNs, 0);
}

TEST(Wire, ASenderThatRanDryWhileTheRelaySleptIsPartlyIdle) {
  Wire w;
  w.byteNs = 10 * second / 9600;
  int64_t lookAt = 0;
  linesim::wireTake(w, 0, 64, 64);  // a full read: more may wait
  const int64_t late = w.freeAt + 200 * ms;
  const size_t budget = linesim::wireBudget(w, late, 65536, lookAt);
  EXPECT_GT(budget, size_t(linesim::fifoBytes));  // room for what the wire could have sent
  // Only 20 bytes were waiting: they left just before now, the rest of the time was idle.
  EXPECT_EQ(linesim::wireTake(w, late, 20, budget), late);
  EXPECT_EQ(w.caughtUpNs, 20 * w.byteNs);
  EXPECT_EQ(w.idleNs, 200 * ms - 20 * w.byteNs);
}

TEST(Wire, AFullBufferWaitsUntilHalfOfItHasLeft) {
  Wire w;
  w.byteNs = 1000;
  int64_t lookAt = -1;
  ASSERT_EQ(linesim::wireBudget(w, 0, 65536, lookAt), size_t(linesim::fifoBytes));
  linesim::wireTake(w, 0, 64, 64);
  EXPECT_EQ(linesim::wireBudget(w, 0, 65536, lookAt), 0u);
  EXPECT_EQ(lookAt, 64 * 1000 - (linesim::fifoBytes / 2 - 1) * 1000);
  EXPECT_EQ(linesim::wireBudget(w, lookAt, 65536, lookAt), 33u);
}

TEST(Wire, AnUnlimitedLineTakesEverythingAtOnce) {
  Wire w;
  int64_t lookAt = 0;
  EXPECT_EQ(linesim::wireBudget(w, 5, 4096, lookAt), 4096u);
  EXPECT_EQ(linesim::wireTake(w, 5, 4096, 4096), 5);
}

}  // namespace
}  // namespace gabbler
