/*
 * Sums the months of a year and draws them as a scrolling table of counters. makeStatisticsTable
 * prepares the data once, drawStatisticsScreen draws the frame of the table and then its rows, and
 * drawStatisticsRows alone serves each scroll step. Both drawing functions take their position
 * from s.screen.row, so that must not change while the table is in use.
 */
#include "setup/statistics_table.hpp"

#include "common/text.hpp"
#include "platform/console.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

constexpr int monthWidth = 7;
constexpr int totalWidth = 8;
constexpr int totalColumn = 72;
constexpr char horizontal = char(196);

// The header row: where drawStatisticsScreen began.
int headerRow(const Setup& s) { return s.screen.row; }

// Cells seven wide start at columns 15, 22 and so on up to 64. The last one ends at 70, which
// keeps it clear of the total in 72 to 79.
int monthColumn(int column) { return monthWidth * column + 15; }

}  // namespace

StatisticsTable makeStatisticsTable(const StatisticsYear& year) {
  StatisticsTable t;
  t.months = year;
  for (const StatisticsRecord& month : year)
    for (size_t i = 0; i < month.counters.size(); ++i) t.total[i] += month.counters[i];
  return t;
}

std::string statisticsCell(int64_t value, size_t width) {
  const std::string digits = decimal(value);
  if (digits.size() <= width) return padLeft(digits, width);
  // The width must be at least 3, or this unsigned subtraction wraps. In seven columns 123456789
  // keeps four digits and leaves out five.
  const size_t kept = width - 3;
  return " " + digits.substr(0, kept) + "E" + decimal(int64_t(digits.size() - kept));
}

// Adding 12 keeps the dividend positive, as % would otherwise give a negative remainder. For
// January and column 0: (1 - 5 + 0 + 12) % 12 + 1 = 9, September.
int shownMonth(int current, int column) { return (current - 5 + column + 12) % 12 + 1; }

void drawStatisticsScreen(Setup& s, const StatisticsTable& table, int currentMonth, int first) {
  platform::Console& console = *s.os.console;
  const int row = headerRow(s);
  const uint8_t header = attribute(colour::white, colour::black);
  console.write(row, 1, "Type    Item", header);
  for (int r = 0; r < 8; ++r)
    console.write(row, monthWidth * r + 19,
                  statisticsMonthNames[size_t(shownMonth(currentMonth, r) - 1)], header);
  console.write(row, monthWidth * 7 + 22, "    TOTAL", header);
  const uint8_t line = attribute(colour::cyan, colour::black);
  console.write(row + 1, 1, std::string(79, horizontal), line);
  console.write(row + 2 + statisticsRowsShown, 1, std::string(79, horizontal), line);
  drawStatisticsRows(s, table, currentMonth, first);
}

void drawStatisticsRows(Setup& s, const StatisticsTable& table, int currentMonth, int first) {
  platform::Console& console = *s.os.console;
  const uint8_t label = attribute(colour::white, colour::black);
  const uint8_t value = attribute(colour::lightGrey, colour::black);
  for (int i = 0; i < statisticsRowsShown; ++i) {
    const int row = headerRow(s) + 2 + i;
    // With `first` at its limit of 8 the last row takes index 20, the last of the 21 counters.
    const size_t counter = size_t(first - 1 + i);
    // The old row is blanked first, since a shorter label would leave the end of the previous one
    // standing.
    console.write(row, 1, std::string(79, ' '), value);
    console.write(row, 1, statisticsLabels[counter], label);
    for (int r = 0; r < 8; ++r) {
      const StatisticsRecord& month = table.months[size_t(shownMonth(currentMonth, r) - 1)];
      console.write(row, monthColumn(r), statisticsCell(month.counters[counter], monthWidth),
                    value);
    }
    console.write(row, totalColumn, statisticsCell(table.total[counter], totalWidth), value);
  }
}

}  // namespace gabbler
