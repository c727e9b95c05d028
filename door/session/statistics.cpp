// The door's share of GBSTAT.DAT: one session added to the record of this month.
//
// Many doors may end together (a mass hang-up). The deny-write open keeps each update
// alone; a door that finds the file busy tries again at every idle step for a few
// seconds, so that every ending door is counted.
#include "door/session/statistics.hpp"

#include "common/statistics_file.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr int32_t retryTicks = 91;   // about five seconds
constexpr int maxAttempts = 1000;    // bounds the loop on a clock that does not move

SessionFigures sessionFigures(Door& door) {
  const SessionState& s = door.session;
  SessionFigures f;
  if (s.securityLevel >= door.config.sysopLevel)
    f.kind = sessionKind::sysop;
  else if (s.localMode)
    f.kind = sessionKind::local;
  else
    f.kind = sessionKind::onLine;
  f.minutes = sessionMinutes(s.sessionStartTick, door.os.clock->ticks());
  f.messages = s.sessionMessages;
  f.downloadKb = door.transfer.sessionKb;
  f.downloadFiles = door.transfer.sessionFiles;
  f.sysopPages = door.paging.pagesStatistic;
  f.macros = door.macros.macrosUsed;
  return f;
}

}  // namespace

void updateStatistics(Door& door) {
  // A door stopped before it knew its program directory has nowhere to count.
  if (door.session.homeDir.empty()) return;
  Files& files = *door.os.files;
  const std::string path = statisticsPath(door.config, door.session.homeDir);
  const int month = door.os.clock->now().month;
  printBulletLine(door, "Updating Statistics");
  const SessionFigures figures = sessionFigures(door);

  const int32_t start = door.os.clock->ticks();
  for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
    Handle h = noHandle;
    const int error = files.open(path, Access::readWrite, Share::denyWrite, createFile, h);
    if (error == dosError::none) {
      const int written = addSessionToFile(files, h, month, figures);
      files.close(h);
      if (written == dosError::none) return;
      break;
    }
    // Only another door's open is worth waiting for; a missing directory or a
    // read-only file stays so.
    if (!isBusy(error)) break;
    const int32_t now = door.os.clock->ticks();
    if (now < start || now - start >= retryTicks) break;
    idle(door);
  }
  writeLog(door, "Unable to save statistics data to " + path);
}

}  // namespace gabbler
