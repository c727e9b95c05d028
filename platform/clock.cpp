#include "platform/clock.hpp"

#include <sys/time.h>
#include <time.h>

namespace gabbler::platform {

namespace {

constexpr int64_t msPerDay = 86400000;

int64_t msOfDayNow(struct tm& local) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  return (int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
         ts.tv_nsec / 1000000;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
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

int PosixClock::millisecondsToNextTick() {
  struct tm local {};
  int64_t ms = msOfDayNow(local);
  int32_t t = ticksFromMilliseconds(ms);
  // First millisecond whose tick is t + 1.
  int64_t next = (int64_t(t + 1) * 1000000 + 18206) / 18207;
  int64_t wait = next - ms;
  if (wait < 1) wait = 1;
  if (wait > 55) wait = 55;
  return int(wait);
}

FakeClock::FakeClock(DateTime start) { set(start); }

void FakeClock::set(const DateTime& when) {
  date_ = when;
  msOfDay_ = (int64_t(when.hour) * 3600 + when.minute * 60 + when.second) * 1000;
}

int32_t FakeClock::ticks() { return ticksFromMilliseconds(msOfDay_); }

DateTime FakeClock::now() {
  DateTime d = date_;
  int64_t s = msOfDay_ / 1000;
  d.hour = int(s / 3600);
  d.minute = int(s / 60 % 60);
  d.second = int(s % 60);
  return d;
}

void FakeClock::advanceMilliseconds(int64_t ms) {
  msOfDay_ += ms;
  while (msOfDay_ >= msPerDay) {
    msOfDay_ -= msPerDay;
    date_.weekday = (date_.weekday + 1) % 7;
    if (++date_.day > daysInMonth(date_.year, date_.month)) {
      date_.day = 1;
      if (++date_.month > 12) {
        date_.month = 1;
        ++date_.year;
      }
    }
  }
}

void FakeClock::advanceTicks(int32_t t) {
  // Move to the first millisecond of the target tick so repeated steps never drift.
  int64_t target = int64_t(ticks()) + t;
  int64_t ms = (target * 1000000 + 18206) / 18207;
  advanceMilliseconds(ms - msOfDay_ > 0 ? ms - msOfDay_ : 0);
}

}  // namespace gabbler::platform
