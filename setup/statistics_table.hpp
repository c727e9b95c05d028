// The statistics viewer's screen: eight months around the current one and TOTAL for
// fourteen of the 21 counters at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/statistics_file.hpp"
#include "setup/setup_state.hpp"

namespace gabbler {

// The twelve months as read and TOTAL, their sum (wider than a counter).
struct StatisticsTable {
  StatisticsYear months{};
  std::array<int64_t, statisticsCounters> total{};
};

StatisticsTable makeStatisticsTable(const StatisticsYear& year);

// A value right-aligned in `width` columns; one that does not fit becomes a blank, its
// first width - 3 characters, "E" and the count of characters left out (" 1234E5").
std::string statisticsCell(int64_t value, size_t width);

// The month shown in column r (0..7) when the current month is `current`: current - 4
// to current + 3, wrapped into 1..12.
int shownMonth(int current, int column);

constexpr int statisticsRowsShown = 14;
constexpr int lastFirstCounter = statisticsCounters - statisticsRowsShown + 1;  // 8

// Draws the header, the two lines and the rows from counter `first` (1-based) on, from
// the current row of the screen (the one after the page frame).
void drawStatisticsScreen(Setup& s, const StatisticsTable& table, int currentMonth, int first);
// Only the fourteen rows, for scrolling.
void drawStatisticsRows(Setup& s, const StatisticsTable& table, int currentMonth, int first);

}  // namespace gabbler
