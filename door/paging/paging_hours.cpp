/*
 * Finds a weekday by counting days from a fixed Sunday, and tests a time against a range by plain
 * string order, which needs zero-padded fields.
 */
#include "door/paging/paging_hours.hpp"

#include "common/text.hpp"

namespace gabbler {

namespace {

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

}  // namespace

int weekdayFromDate(const platform::DateTime& date) {
  const int year = date.year < 100 ? date.year + 1900 : date.year;
  // Clamping keeps the month loop inside the twelve-entry table.
  const int month = date.month < 1 ? 1 : date.month > 12 ? 12 : date.month;
  int64_t days = 0;
  if (year >= 1899) {
    for (int y = 1899; y < year; ++y) days += leapYear(y) ? 366 : 365;
  } else {
    for (int y = year; y < 1899; ++y) days -= leapYear(y) ? 366 : 365;
  }
  for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
  days += date.day - 1;
  // Earlier dates give negative counts: 31 December 1898 is -1, and adding 7 makes it 6, Saturday.
  return int(((days % 7) + 7) % 7);
}

std::string timeOfDayText(const platform::DateTime& now) {
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

bool withinPagingHours(const std::string& from, const std::string& until, const std::string& time) {
  if (from <= until) return !(time < from || time > until);
  // With 22:00 to 06:00, 12:00:00 fails both tests and is refused, while 23:10:00 passes.
  return !(time > until && time < from);
}

}  // namespace gabbler
