/*
 * Shows the yearly statistics and either exports them or lets the user scroll. statisticsViewer
 * reads the file, builds the table and draws it in both cases; the setup's mode then picks the
 * path. The export ends with a message on the status line and, on failure, with exit status 1
 * through endSetup, while scrolling returns to the caller on Enter or Escape.
 */
#include "setup/statistics_viewer.hpp"

#include "common/statistics_file.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "setup/own_files.hpp"
#include "setup/screen.hpp"
#include "setup/statistics_export.hpp"
#include "setup/statistics_table.hpp"

namespace gabbler {

namespace {

// The outcome of "/S" on the status line, and as a plain line when no one sees the screen.
void reportExport(Setup& s, const std::string& text) {
  setColour(s, colour::white, colour::black);
  showStatusLine(s, text);
  if (!s.os.interactive) printMessage(s, text);
}

void exportStatistics(Setup& s, const StatisticsTable& table, const std::string& exportFile) {
  if (exportFile.empty()) {
    reportExport(s, "No file name after /S, nothing exported (GBSETUP /Sfilename)");
    endSetup(1);
  }
  // This has to come before the write, because the writer empties its target on opening it.
  if (const std::string own = ownFileAt(s, exportFile); !own.empty()) {
    reportExport(s, exportFile + " is " + own + " itself, nothing exported");
    endSetup(1);
  }
  if (writeStatisticsExport(*s.os.files, exportFile, statisticsExportText(table.months)) != 0) {
    reportExport(s, "Unable to write " + exportFile);
    endSetup(1);
  }
  reportExport(s, "Statisticsfile written to " + exportFile);
}

void scrollStatistics(Setup& s, const StatisticsTable& table, int currentMonth) {
  int first = 1;
  while (true) {
    const std::string key = waitKey(s);
    if (key == "\r" || key == "\x1b") return;
    // A key at either limit, or one without a meaning here, leaves next equal to first and skips
    // the redraw. `first` thus stays within 1 and lastFirstCounter.
    int next = first;
    if (key == platform::extendedKey(platform::scan::down) && first < lastFirstCounter) ++next;
    if (key == platform::extendedKey(platform::scan::up) && first > 1) --next;
    if (next == first) continue;
    first = next;
    drawStatisticsRows(s, table, currentMonth, first);
  }
}

}  // namespace

void statisticsViewer(Setup& s, const std::string& exportFile) {
  StatisticsYear year;
  // A file that cannot be read shows as zeros, like a missing one.
  readStatistics(*s.os.files, statisticsPath(s.config, s.homeDir), year);
  const StatisticsTable table = makeStatisticsTable(year);
  // Taken once, so the month columns do not move if the month changes while the user scrolls.
  const int currentMonth = s.os.clock->now().month;

  drawPageFrame(s);
  // Starts at counter 1, the value scrollStatistics assumes to be on the screen.
  drawStatisticsScreen(s, table, currentMonth, 1);
  setColour(s, colour::white, colour::black);
  showStatusLine(s, "[CRSRS] Move up/down [ENTER] Menu  (see section 5.B in manual for details)");
  // The mode decides and not the file name: "/S" with an empty name must reach exportStatistics to
  // be reported.
  if (s.mode == SetupMode::statistics) {
    exportStatistics(s, table, exportFile);
    return;
  }
  scrollStatistics(s, table, currentMonth);
}

}  // namespace gabbler
