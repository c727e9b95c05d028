// The Clock seam: BIOS-compatible ticks and the local date and time.
#pragma once

#include <cstdint>

namespace gabbler::platform {

struct DateTime {
  int year = 1994;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Ticks since local midnight, back to 0 at midnight.
  virtual int32_t ticks() = 0;
  virtual DateTime now() = 0;
  // Milliseconds until the tick count next changes (for the idle step's poll timeout).
  virtual int millisecondsToNextTick() = 0;
  // Milliseconds since local midnight, finer than a tick where the clock has it.
  virtual int64_t millisecondsOfDay();
};

// Ticks for a time of day given in milliseconds since midnight. The rate is the one the
// door's own seconds arithmetic uses (18.207 a second), so a day ends exactly where the
// midnight correction of 1573085 ticks expects it and elapsed times across midnight are right.
inline int32_t ticksFromMilliseconds(int64_t msOfDay) {
  return int32_t(msOfDay * 18207 / 1000000);
}
inline int64_t millisecondsFromTicks(int64_t ticks) { return ticks * 1000000 / 18207; }

inline int64_t Clock::millisecondsOfDay() { return millisecondsFromTicks(ticks()); }

class PosixClock : public Clock {
 public:
  int32_t ticks() override;
  DateTime now() override;
  int millisecondsToNextTick() override;
  int64_t millisecondsOfDay() override;
};

}  // namespace gabbler::platform
