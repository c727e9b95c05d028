// GBSTAT.DAT: twelve 120-byte records, one per calendar month, each 21 int32 counters
// (three session kinds for each of seven items) and 36 zero bytes. The door adds each
// session to the record of the month it ends in; the setup shows and exports the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/configuration.hpp"
#include "platform/files.hpp"

namespace gabbler {

inline const std::string statisticsFileName = "GBSTAT.DAT";

constexpr int statisticsRecordLength = 120;
constexpr int statisticsMonths = 12;
constexpr int statisticsCounters = 21;

// Session kinds, the column of a counter within its item.
namespace sessionKind {
constexpr int onLine = 0;
constexpr int local = 1;
constexpr int sysop = 2;
}  // namespace sessionKind

// Items, in file order; counter index = item x 3 + kind.
namespace statisticsItem {
constexpr int starts = 0;
constexpr int time = 1;
constexpr int savedMessages = 2;
constexpr int downloadKb = 3;
constexpr int downloadFiles = 4;
constexpr int sysopPages = 5;
constexpr int macros = 6;
}  // namespace statisticsItem

struct StatisticsRecord {
  std::array<int32_t, statisticsCounters> counters{};
  bool operator==(const StatisticsRecord&) const = default;
};

// Records of January to December.
using StatisticsYear = std::array<StatisticsRecord, statisticsMonths>;

StatisticsRecord decodeStatisticsRecord(const uint8_t* p);
// Writes all 120 bytes, the unused tail as zeros.
void encodeStatisticsRecord(const StatisticsRecord& record, uint8_t* p);

// The 14-character labels of the counters ("On-line Starts", ...).
extern const std::array<std::string, statisticsCounters> statisticsLabels;
// "JAN" to "DEC".
extern const std::array<std::string, statisticsMonths> statisticsMonthNames;

// statsDir + GBSTAT.DAT, or the program directory's when statsDir is empty.
std::string statisticsPath(const Configuration& config, const std::string& homeDir);

// Minutes a session counts: from its start tick to now, across midnight, at least one.
int32_t sessionMinutes(int32_t startTick, int32_t nowTick);

// What one session adds to the counters of its kind.
struct SessionFigures {
  int kind = sessionKind::onLine;
  int32_t minutes = 0;
  int32_t messages = 0;
  int32_t downloadKb = 0;
  int32_t downloadFiles = 0;
  int32_t sysopPages = 0;
  int32_t macros = 0;
};

// Adds the session to the record. A counter that would pass the int32 range stays at its
// end instead of wrapping into a negative figure.
void addSession(StatisticsRecord& record, const SessionFigures& session);

// Adds the session to month `month` (1..12) of the file open for reading and writing. A file
// shorter than that month's end is first extended with zero bytes; a partial record at its
// end counts as zero. Gives a DOS error number.
int addSessionToFile(platform::Files& files, platform::Handle handle, int month,
                     const SessionFigures& session);

// Every month whose record lies wholly inside the file; the rest stay zero. A missing file
// is created empty. Gives a DOS error number; the year is all zero after an error.
int readStatistics(platform::Files& files, const std::string& path, StatisticsYear& year);

}  // namespace gabbler
