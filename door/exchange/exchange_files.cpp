#include "door/exchange/exchange_files.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "common/ticks.hpp"
#include "door/screen/status.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr int openAttempts = 10;
// While the file is only busy (another live door holds it, which on a loaded machine may
// last long), the door waits this many attempts (about two minutes) before it gives up.
constexpr int busyAttempts = 60;
constexpr int32_t retryPauseTicks = 36;

}  // namespace

int chatSlots(const EffectiveSettings& settings) {
  return std::clamp<int>(settings.maxUsersPerChat, 0, 16);
}

int64_t chatRecordLength(const EffectiveSettings& settings) {
  return chatHeaderLength + int64_t(memberSlotLength) * chatSlots(settings);
}

int64_t chatRecordOffset(const EffectiveSettings& settings, int chat) {
  return int64_t(chat - 1) * chatRecordLength(settings);
}

Handle tryOpenExchangeFile(Door& door, const std::string& name, ExchangeShare share) {
  // Linux has no critical-error prompt to suppress: a failed open simply returns its
  // error, which is what the DOS handler arranged.
  const std::string path = exchangePath(door, name);
  const Share mode = share == ExchangeShare::exclusive ? Share::denyAll : Share::denyNone;
  for (int attempt = 1;; ++attempt) {
    Handle h = noHandle;
    const int error = door.os.files->open(path, Access::readWrite, mode, openExisting, h);
    if (error == dosError::none) return h;
    if (attempt >= exchangeAttempts(error)) return noHandle;
    waitForRetry(door, "Waiting for access to a file", attempt + 1);
  }
}

Handle openExchangeFile(Door& door, const std::string& name, ExchangeShare share) {
  const Handle h = tryOpenExchangeFile(door, name, share);
  if (h == noHandle) fatalError(door, "Error opening " + exchangePath(door, name));
  return h;
}

int exchangeAttempts(int error) { return isBusy(error) ? busyAttempts : openAttempts; }

void waitForRetry(Door& door, const std::string& text, int attempt) {
  const std::string shown = text + " [#" + decimal(attempt) + "]";
  if (attempt > 2) showStatus(door, shown);
  // A bounded pause: it does not end early on exitRequested, because leaving a chat on
  // the way out needs these retries as much as anything else.
  pauseTicks(door, retryPauseTicks);
  if (door.windows.chatScreenUp && attempt > 2) showStatus(door, "");
  if (!door.session.localView && attempt >= 2) printBulletLine(door, shown + " [10=Ignore & Exit]");
}

void pauseTicks(Door& door, int32_t ticks) {
  const int32_t start = door.os.clock->ticks();
  while (true) {
    const int32_t now = door.os.clock->ticks();
    if (now < start || now - start >= ticks) break;
    idle(door);
  }
}

void exchangeFailed(Door& door, const std::string& what, const std::string& name) {
  const std::string key = what + " " + name;
  auto& logged = door.exchange.failuresLogged;
  if (std::find(logged.begin(), logged.end(), key) != logged.end()) return;
  logged.push_back(key);
  writeLog(door, what + " " + exchangePath(door, name));
}

void exchangeWorked(Door& door, const std::string& what, const std::string& name) {
  auto& logged = door.exchange.failuresLogged;
  if (logged.empty()) return;
  logged.erase(std::remove(logged.begin(), logged.end(), what + " " + name), logged.end());
}

bool checkExchange(Door& door, bool ok, const std::string& what, const std::string& name) {
  if (ok)
    exchangeWorked(door, what, name);
  else
    exchangeFailed(door, what, name);
  return ok;
}

void exchangeFileTooShort(Door& door, const std::string& name) {
  fatalError(door, exchangePath(door, name) +
                       " is too short for the configured chats or channels, run GBSETUP /R"
                       " when nobody is chatting");
}

bool exchangeRecordExists(Door& door, const std::string& name, int64_t offset, int64_t length) {
  const int64_t size = door.os.files->fileSize(exchangePath(door, name));
  return offset >= 0 && size >= offset + length;
}

std::string timeOfDayText(Door& door) {
  const DateTime now = door.os.clock->now();
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

}  // namespace gabbler
