/*
 * Turns the system's real-time clock into local time of day, tick counts and calendar fields.
 * Every method takes a fresh reading through one helper, so nothing is cached and two calls in a
 * row may straddle a tick or midnight.
 */
#include "platform/clock.hpp"

#include <sys/time.h>
#include <time.h>

namespace gabbler::platform {

namespace {

int64_t msOfDayNow(struct tm& local) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  return (int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
         ts.tv_nsec / 1000000;
}

}  // namespace

int32_t PosixClock::ticks() {
  struct tm local {};
  return ticksFromMilliseconds(msOfDayNow(local));
}

DateTime PosixClock::now() {
  struct tm local {};
  msOfDayNow(local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min,        local.tm_sec,     local.tm_wday};
}

int64_t PosixClock::millisecondsOfDay() {
  struct tm local {};
  return msOfDayNow(local);
}

int PosixClock::millisecondsToNextTick() {
  struct tm local {};
  int64_t ms = msOfDayNow(local);
  int32_t t = ticksFromMilliseconds(ms);
  // First millisecond whose tick is t + 1.
  int64_t next = (int64_t(t + 1) * 1000000 + 18206) / 18207;
  // Rounding up matters: at 100 ms the tick is 1, tick 2 starts at 110 ms, so the wait is 10;
  // rounding down would give 109, still tick 1.
  int64_t wait = next - ms;
  if (wait < 1) wait = 1;
  if (wait > 55) wait = 55;
  return int(wait);
}

}  // namespace gabbler::platform
