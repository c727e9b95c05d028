#include "door/exchange/channels.hpp"

#include <vector>

#include "door/exchange/exchange_files.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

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
  for (int c = 1; c <= channels; ++c) {
    if (size_t(c) > got) {
      fileEndedEarly = readError == dosError::none;
      break;
    }
    if (table[size_t(c - 1)] != 0) continue;
    const uint8_t mark = channelByteForLine(door.session.lineNumber);
    if (door.os.files->write(h, c - 1, &mark, 1) == dosError::none)
      door.exchange.ownChannel = int16_t(c);
    break;
  }
  door.os.files->close(h);
  if (door.exchange.ownChannel == 0) {
    writeLog(door, "Too many users? Invalid CHT files? Not enough space to fit in extra user!");
    if (fileEndedEarly) exchangeFileTooShort(door, channelsFileName);
    fatalError(door, "Too many users or invalid CHT files");
  }
  return door.exchange.ownChannel;
}

void releaseChannel(Door& door, int channel) {
  if (!validChannel(door, channel)) return;
  Handle h = noHandle;
  if (door.os.files->open(exchangePath(door, channelsFileName), Access::write, Share::denyNone,
                          openExisting, h) != dosError::none) {
    exchangeFailed(door, "Error opening", channelsFileName);
    return;
  }
  const uint8_t freeMark = 0;
  const bool written = door.os.files->write(h, channel - 1, &freeMark, 1) == dosError::none;
  door.os.files->close(h);
  checkExchange(door, written, "Error writing", channelsFileName);
}

}  // namespace gabbler
