// What another door (or a damaged disk) writes into the exchange while a caller chats:
// Bob's text record in CHATSTXT.CHT, Ann's notification record in NOTIFY.CHT and Bob's
// one-liner in PRIVATE.CHT, changed step after step while Ann's door polls them. Each
// step's first byte picks the record, the next bytes are its new contents.
#include <algorithm>
#include <string>

#include "door/exchange/events.hpp"
#include "door/exchange/exchange_files.hpp"
#include "fuzz/fuzz_door.hpp"
#include "tests/support/chat_room.hpp"

using namespace gabbler;

namespace {

void overwrite(platform::Files& files, const std::string& path, int64_t at, std::string_view bytes) {
  platform::Handle h = platform::noHandle;
  if (files.open(path, platform::Access::readWrite, platform::Share::denyNone, platform::openExisting,
                 h) != 0)
    return;
  files.write(h, at, bytes.data(), bytes.size());
  files.close(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::AnnAndBob pair;
  test::ChatMember& ann = pair.ann;
  const int bob = pair.bob.door.exchange.ownChannel;
  const int own = ann.door.exchange.ownChannel;
  if (bob == 0 || own == 0) return 0;
  const std::string dir = pair.room.dir.path();
  platform::PosixFiles files;
  size_t at = 0;
  try {
    while (at < size) {
      const uint8_t step = data[at++];
      const size_t most[] = {size_t(textRecordLength), size_t(notifyRecordLength),
                             size_t(oneLinerRecordLength)};
      const size_t length = std::min({size_t(step >> 2) * 5 % (most[step % 3] + 1), most[step % 3], size - at});
      const std::string_view bytes = fuzz::bytesOf(data + at, length);
      at += length;
      switch (step % 3) {
        case 0:
          overwrite(files, dir + chatTextFileName, textRecordOffset(bob), bytes);
          break;
        case 1:
          overwrite(files, dir + notifyFileName, notifyRecordOffset(own), bytes);
          break;
        default:
          overwrite(files, dir + oneLinerFileName, oneLinerRecordOffset(bob), bytes);
          break;
      }
      pair.room.clock.advanceTicks(23);
      pollEvents(ann.door);
      if (ann.door.windows.layoutChanged) rebuildWindows(ann.door);
      for (int poll = 0; poll < 4; ++poll) test::ChatRoom::pollOnce(ann);
      ann.line.sent.clear();
      ann.shown = 0;
    }
  } catch (const DoorExit&) {
  }
  return 0;
}
