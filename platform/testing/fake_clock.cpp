/*
 * Keeps a date and the milliseconds since its midnight, and moves them only on request. Steps in
 * ticks and seconds become milliseconds and go through advanceMilliseconds, where the date rolls
 * over. now() works out hour, minute and second from msOfDay_, as those in date_ go stale.
 */
#include "platform/testing/fake_clock.hpp"

namespace gabbler::platform {

namespace {

constexpr int64_t msPerDay = 86400000;

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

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
  // Adding 18206 before dividing by 18207 rounds up: target 1 gives 55 ms, where plain division
  // would give 54, still short of the tick.
  int64_t ms = (target * 1000000 + 18206) / 18207;
  advanceMilliseconds(ms - msOfDay_ > 0 ? ms - msOfDay_ : 0);
}

}  // namespace gabbler::platform
