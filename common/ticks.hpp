// Tick arithmetic. Every time in the door is a count of BIOS-compatible timer ticks
// (about 18.2 a second) that returns to 0 at midnight.
#pragma once

#include <cstdint>

namespace gabbler {

// Added to a negative tick difference: the counter passed midnight.
constexpr int32_t ticksPerDayWrap = 1573085;

// Ticks from `earlier` to `later`, corrected for one midnight roll-over.
inline int32_t tickDifference(int32_t earlier, int32_t later) {
  int32_t d = later - earlier;
  if (d < 0) d += ticksPerDayWrap;
  return d;
}

// Elapsed whole seconds the way the door counts them: 0 ticks give 1 second,
// 182 ticks give 10.
inline int32_t elapsedSeconds(int32_t earlier, int32_t later) {
  return int32_t(int64_t(tickDifference(earlier, later)) * 1000 / 18207 + 1);
}

// True once more than `limit` ticks have passed since `start`, or the count has gone
// backwards (midnight) - the ending rule of every tick-bounded wait.
inline bool ticksPassed(int32_t start, int32_t now, int32_t limit) {
  return now < start || now - start > limit;
}

}  // namespace gabbler
