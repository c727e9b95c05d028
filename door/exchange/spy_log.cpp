#include "door/exchange/spy_log.hpp"

#include "common/text.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr int spyOpenAttempts = 12;
constexpr int spyFailureLimit = 6;
constexpr int32_t spyRetryTicks = 9;

}  // namespace

void openSpyLog(Door& door) {
  ExchangeState& x = door.exchange;
  if (x.spyOpenFailures >= spyFailureLimit || !door.session.spyMode || x.spyLogOpen) return;
  const std::string& name = door.session.spyFileName;
  for (int attempt = 1; attempt <= spyOpenAttempts; ++attempt) {
    if (attempt > 1) {
      showLocal(door, "Waiting for access to " + name);
      pauseTicks(door, spyRetryTicks);
    }
    Handle h = noHandle;
    if (door.os.files->open(name, Access::write, Share::compatibility, createFile | appendOnly,
                            h) == dosError::none) {
      x.spyLog = h;
      x.spyLogOpen = true;
      return;
    }
  }
  writeLog(door, "Unable to write to " + name);
  ++x.spyOpenFailures;
}

void writeSpyLine(Door& door, const std::string& text) {
  if (!door.exchange.spyLogOpen) return;
  const std::string line = decimal(door.session.lineNumber) + "] " + text + "\r\n";
  door.os.files->write(door.exchange.spyLog, 0, line.data(), line.size());
}

void closeSpyLog(Door& door) {
  if (!door.exchange.spyLogOpen) return;
  door.os.files->close(door.exchange.spyLog);
  door.exchange.spyLog = noHandle;
  door.exchange.spyLogOpen = false;
}

}  // namespace gabbler
