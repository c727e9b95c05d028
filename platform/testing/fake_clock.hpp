// Tests: a clock under the test's control.
#pragma once

#include <cstdint>

#include "platform/clock.hpp"

namespace gabbler::platform {

// A clock that moves only when told to; tests start it at 23:59:55 to cross midnight.
class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = {});
  int32_t ticks() override;
  DateTime now() override;
  int millisecondsToNextTick() override { return 0; }
  int64_t millisecondsOfDay() override { return msOfDay_; }

  void set(const DateTime& when);
  void advanceMilliseconds(int64_t ms);
  void advanceTicks(int32_t ticks);
  void advanceSeconds(int64_t seconds) { advanceMilliseconds(seconds * 1000); }

 private:
  DateTime date_;       // date part; time part derived from msOfDay_
  int64_t msOfDay_ = 0;
};

}  // namespace gabbler::platform
