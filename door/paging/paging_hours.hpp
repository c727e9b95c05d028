// When the sysop may be paged: the weekday and the paging hours.
#pragma once

#include <string>

#include "platform/clock.hpp"

namespace gabbler {

// Day of the week of a date, 0 = Sunday: days since 1 January 1899 (a Sunday), Gregorian
// leap years; a two-digit year is one of the 1900s.
int weekdayFromDate(const platform::DateTime& date);

// The time of day as "HH:MM:SS".
std::string timeOfDayText(const platform::DateTime& now);

// True when `time` ("HH:MM:SS") lies within the paging hours `from` to `until` ("HH:MM"),
// compared as text: a time inside the from-minute is after from, one inside the
// until-minute is after until. A range may cross midnight; equal values leave no time.
bool withinPagingHours(const std::string& from, const std::string& until, const std::string& time);

}  // namespace gabbler
