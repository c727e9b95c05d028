#include "door/exchange/channels.hpp"

#include <vector>

#include "door/exchange/exchange_files.hpp"
#include "door/exchange/liveness.hpp"
#include "common/text.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr int releaseAttempts = 10;

}  // namespace

bool lineNumberCanChat(const Door& door) {
  return door.session.lineNumber >= 0 && door.session.lineNumber <= 254;
}

uint8_t channelByteForLine(int lineNumber) { return lineNumber == 0 ? 255 : uint8_t(lineNumber); }

int claimChannel(Door& door) {
  door.exchange.ownChannel = 0;
  // enterChat refuses such a line before it gets here; never store a wrong byte.
  if (!lineNumberCanChat(door)) fatalError(door, lineTooHighText);
  Handle h = openExchangeFile(door, channelsFileName, ExchangeShare::exclusive);
  const int channels = door.config.maxChatters > 0 ? door.config.maxChatters : 0;
  // One read of the whole table; the exclusive open keeps every other instance out,
  // so this is the same as reading byte after byte.
  std::vector<uint8_t> table(size_t(channels), 0xFF);
  size_t got = 0;
  const int readError = door.os.files->read(h, 0, table.data(), table.size(), got);
  if (readError != dosError::none) got = 0;
  bool fileEndedEarly = false;
  // Opened for locks only: it tests the others' liveness locks and then holds our own.
  // Claims are alone under the exclusive open, so what it finds cannot change meanwhile.
  Handle live = openLivenessFile(door);
  for (int c = 1; c <= channels; ++c) {
    if (size_t(c) > got) {
      fileEndedEarly = readError == dosError::none;
      break;
    }
    const uint8_t held = table[size_t(c - 1)];
    const Liveness life = channelLiveness(door, live, c);
    // A free byte whose lock is still held: its door is just closing after its release.
    if (held != 0 ? life != Liveness::free : life == Liveness::held) continue;
    if (held != 0 && !clearDeadChannel(door, c, held)) continue;
    const uint8_t mark = channelByteForLine(door.session.lineNumber);
    if (door.os.files->write(h, c - 1, &mark, 1) == dosError::none) {
      door.exchange.ownChannel = int16_t(c);
      // Taken before the exclusive open ends, so nobody ever sees our mark unheld.
      if (!holdLiveness(door, live, c))
        writeLog(door, "Unable to lock channel " + decimal(c) + " in " +
                           exchangePath(door, channelsFileName));
      live = noHandle;
    }
    break;
  }
  if (live != noHandle) door.os.files->close(live);
  door.os.files->close(h);
  if (door.exchange.ownChannel == 0) {
    writeLog(door, "Too many users? Invalid CHT files? Not enough space to fit in extra user!");
    if (fileEndedEarly) exchangeFileTooShort(door, channelsFileName);
    fatalError(door, "Too many users or invalid CHT files");
  }
  return door.exchange.ownChannel;
}

void releaseChannel(Door& door, int channel) {
  if (!validChannel(door, channel)) {
    dropLiveness(door);
    return;
  }
  // Retried like every other exchange open (the waiting texts between the attempts): a
  // claim holds the file exclusively for a moment, and a single failed open would leave the
  // channel marked until it is reclaimed. Never fatal on the way out. Write-only, as the
  // release needs no more.
  Handle h = noHandle;
  for (int attempt = 1; door.os.files->open(exchangePath(door, channelsFileName), Access::write,
                                            Share::denyNone, openExisting, h) != dosError::none;
       ++attempt) {
    h = noHandle;
    if (attempt >= releaseAttempts) break;
    waitForRetry(door, "Waiting for access to a file", attempt + 1);
  }
  if (h == noHandle) {
    exchangeFailed(door, "Error opening", channelsFileName);
    // Still marked, but no longer held: the next claim takes it back.
    dropLiveness(door);
    return;
  }
  const uint8_t freeMark = 0;
  const bool written = door.os.files->write(h, channel - 1, &freeMark, 1) == dosError::none;
  door.os.files->close(h);
  checkExchange(door, written, "Error writing", channelsFileName);
  // Only after the byte is free: a marked channel without its lock would be reclaimed,
  // and our late zero could then free someone else's claim.
  dropLiveness(door);
}

}  // namespace gabbler
