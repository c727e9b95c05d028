/*
 * Keeps one year of usage counters as twelve records of fixed length, placed by month number.
 * addSessionToFile reads the month's record through the caller's open handle, adds one session and
 * writes it back. The read and the write are separate calls and no lock is taken here, so a caller
 * sharing the file must keep other writers out for the whole call. readStatistics opens the file
 * by path and loads all months at once.
 */
#include "common/statistics_file.hpp"

#include <algorithm>
#include <limits>

#include "common/bytes.hpp"
#include "common/text.hpp"

namespace gabbler {

using namespace platform;

// Groups of three, on-line, local and sysop, matching the step of three by which addSession picks
// a counter.
const std::array<std::string, statisticsCounters> statisticsLabels = {
    "On-line Starts", "Local   Starts", "Sysop   Starts", "On-line Time  ", "Local   Time  ",
    "Sysop   Time  ", "On-line SavMsg", "Local   SavMsg", "Sysop   SavMsg", "On-line DownKB",
    "Local   DownKB", "Sysop   DownKB", "On-line DownFl", "Local   DownFl", "Sysop   DownFl",
    "On-line SysPag", "Local   SysPag", "Sysop   SysPag", "On-line Macros", "Local   Macros",
    "Sysop   Macros"};

const std::array<std::string, statisticsMonths> statisticsMonthNames = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

StatisticsRecord decodeStatisticsRecord(const uint8_t* p) {
  StatisticsRecord r;
  for (size_t i = 0; i < r.counters.size(); ++i) r.counters[i] = getI32(p + 4 * i);
  return r;
}

void encodeStatisticsRecord(const StatisticsRecord& record, uint8_t* p) {
  // Clears the whole record first, so bytes not covered by a counter are written as 0 even when
  // the caller's buffer was never initialised.
  std::fill(p, p + statisticsRecordLength, uint8_t(0));
  for (size_t i = 0; i < record.counters.size(); ++i) putI32(p + 4 * i, record.counters[i]);
}

std::string statisticsPath(const Configuration& config, const std::string& homeDir) {
  if (config.statsDir.empty()) return homeDir + statisticsFileName;
  // "/s" and "/s/" lead to the same path; `homeDir` above gets no such help and must end in "/".
  const std::string dir = endsWith(config.statsDir, "/") ? config.statsDir : config.statsDir + "/";
  return dir + statisticsFileName;
}

int32_t sessionMinutes(int32_t startTick, int32_t nowTick) {
  int64_t d = int64_t(nowTick) - startTick;
  // From 1573000 to 100 the difference is -1572900, which becomes 185 ticks, then 11 seconds, then
  // 1 minute. Both divisions round down and add 1, so even a session of no ticks counts as a
  // minute.
  if (d < 0) d += 1573085;
  const int64_t seconds = d * 1000 / 18207 + 1;
  return int32_t(std::min<int64_t>(seconds / 60 + 1, std::numeric_limits<int32_t>::max()));
}

namespace {

void addTo(int32_t& counter, int64_t amount) {
  // Summed in 64 bits and then limited, so a full counter stays at its maximum instead of wrapping
  // to a negative number.
  const int64_t sum = int64_t(counter) + amount;
  counter = int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
}

}  // namespace

void addSession(StatisticsRecord& record, const SessionFigures& session) {
  // Keeps the index inside the item's group of three: a kind of 7 counts as 2, and -1 as 0.
  const int kind = std::clamp(session.kind, 0, 2);
  const auto add = [&](int item, int64_t amount) {
    addTo(record.counters[size_t(item * 3 + kind)], amount);
  };
  add(statisticsItem::starts, 1);
  add(statisticsItem::time, session.minutes);
  add(statisticsItem::savedMessages, session.messages);
  add(statisticsItem::downloadKb, session.downloadKb);
  add(statisticsItem::downloadFiles, session.downloadFiles);
  add(statisticsItem::sysopPages, session.sysopPages);
  add(statisticsItem::macros, session.macros);
}

int addSessionToFile(Files& files, Handle handle, int month, const SessionFigures& session) {
  // The month sets the file offset, so a value outside 1 to 12 must stop before any read or write.
  if (month < 1 || month > statisticsMonths) return dosError::generalFailure;
  const int64_t offset = int64_t(month - 1) * statisticsRecordLength;
  const int64_t size = files.size(handle);
  if (size < 0) return dosError::readFault;
  StatisticsRecord record;
  // A record cut short by the end of the file is not read; the session goes into a fresh record
  // that overwrites the remnant.
  if (size >= offset + statisticsRecordLength) {
    uint8_t bytes[statisticsRecordLength];
    size_t got = 0;
    const int error = files.read(handle, offset, bytes, sizeof bytes, got);
    if (error != dosError::none) return error;
    if (got != sizeof bytes) return dosError::readFault;
    record = decodeStatisticsRecord(bytes);
  }
  addSession(record, session);
  // The months before this one that are missing become zero records, written with the
  // record in one write; a write that fails is cut back, so the file is as it was.
  std::string out(size_t(std::max<int64_t>(0, offset - size)), '\0');
  uint8_t bytes[statisticsRecordLength];
  encodeStatisticsRecord(record, bytes);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  // With one record on file and month 4, two zero records and the new one go in at the old end. If
  // the file already reaches the offset, there is no filler and the write starts at the offset.
  const int64_t at = std::min(offset, size);
  const int error = files.write(handle, at, out.data(), out.size());
  // A record that was already whole did not make the file grow, so there is nothing to cut back.
  if (error != dosError::none && size < offset + statisticsRecordLength) files.setSize(handle, size);
  return error;
}

int readStatistics(Files& files, const std::string& path, StatisticsYear& year) {
  // Emptied before the open, so a failure returns a blank year and not the caller's old figures.
  year = StatisticsYear{};
  Handle h = noHandle;
  const int error = files.open(path, Access::read, Share::denyNone, createFile, h);
  if (error != dosError::none) return error;
  std::string bytes(size_t(statisticsMonths * statisticsRecordLength), '\0');
  size_t got = 0;
  const int readError = files.read(h, 0, bytes.data(), bytes.size(), got);
  // Closed before the result is looked at, so a failed read does not leave the handle open.
  files.close(h);
  if (readError != dosError::none) return readError;
  // A month counts only when its whole record was read: two and a half records fill two months and
  // leave the other ten blank.
  for (size_t m = 0; m < statisticsMonths; ++m)
    if (got >= (m + 1) * statisticsRecordLength)
      year[m] = decodeStatisticsRecord(
          reinterpret_cast<const uint8_t*>(bytes.data()) + m * statisticsRecordLength);
  return dosError::none;
}

}  // namespace gabbler
