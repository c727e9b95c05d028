#include "door/exchange/spy_log.hpp"

#include <algorithm>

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
  ExchangeState& x = door.exchange;
  if (!x.spyLogOpen) return;
  const std::string line = decimal(door.session.lineNumber) + "] " + text + "\r\n";
  Files& files = *door.os.files;
  // The log is ours alone while it is open, so its size before the line is where a line
  // that failed half-way (a full disk) is cut back to: never a torn line in the log.
  const int64_t before = files.size(x.spyLog);
  const bool written = files.write(x.spyLog, 0, line.data(), line.size()) == dosError::none;
  if (!written && before >= 0) files.setSize(x.spyLog, before);
  // Told once until a line goes in again, as the exchange failures are.
  const std::string failure = "Unable to write to " + door.session.spyFileName;
  auto& logged = x.failuresLogged;
  const auto known = std::find(logged.begin(), logged.end(), failure);
  if (written) {
    if (known != logged.end()) logged.erase(known);
  } else if (known == logged.end()) {
    logged.push_back(failure);
    writeLog(door, failure);
  }
}

void closeSpyLog(Door& door) {
  if (!door.exchange.spyLogOpen) return;
  door.os.files->close(door.exchange.spyLog);
  door.exchange.spyLog = noHandle;
  door.exchange.spyLogOpen = false;
}

}  // namespace gabbler
