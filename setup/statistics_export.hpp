// The statistics export of "GBSETUP /S file": January to June and July to December as
// two tables of text, CR LF lines.
#pragma once

#include <string>

#include "common/statistics_file.hpp"
#include "platform/files.hpp"

namespace gabbler {

std::string statisticsExportText(const StatisticsYear& year);

// Creates (or empties) `path` and writes `text`; a file that could not be written whole
// is removed again. Gives a DOS error number.
int writeStatisticsExport(platform::Files& files, const std::string& path, const std::string& text);

}  // namespace gabbler
