/*
 * Formats a year of statistics in memory as two half-year tables and writes the finished text with
 * a single call, handing DOS error numbers back to the caller.
 */
#include "setup/statistics_export.hpp"

#include "common/text.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr size_t columnWidth = 10;

void appendHalf(std::string& out, const StatisticsYear& year, int firstMonth) {
  out += std::string(16, ' ');
  for (int m = firstMonth; m < firstMonth + 6; ++m)
    out += padLeft(statisticsMonthNames[size_t(m - 1)], columnWidth);
  out += "\r\n";
  out += std::string(79, char(196)) + "\r\n";
  for (size_t c = 0; c < statisticsCounters; ++c) {
    out += statisticsLabels[c] + "  ";
    // Cutting before padding holds each column at ten characters, so a long number cannot push the
    // later months out of line.
    for (int m = firstMonth; m < firstMonth + 6; ++m)
      out += padLeft(cut(decimal(year[size_t(m - 1)].counters[c]), columnWidth), columnWidth);
    out += "\r\n";
  }
}

}  // namespace

std::string statisticsExportText(const StatisticsYear& year) {
  std::string out;
  appendHalf(out, year, 1);
  out += "\r\n";
  appendHalf(out, year, 7);
  return out;
}

int writeStatisticsExport(Files& files, const std::string& path, const std::string& text) {
  Handle h = noHandle;
  int error = files.open(path, Access::write, Share::denyWrite, createFile | truncateFile, h);
  if (error != dosError::none) return error;
  error = files.write(h, 0, text.data(), text.size());
  // Closed before the check, so the handle is released on both outcomes and remove works on a
  // closed file. The write error is returned, whatever remove gives.
  files.close(h);
  if (error != dosError::none) files.remove(path);
  return error;
}

}  // namespace gabbler
