// CHATS.CHT as another instance (or a damaged disk) left it, with a channel table from
// the first eight bytes: the chat records read for the menu, the stale-entry check and
// the dropping of members whose doors are gone.
#include "door/exchange/chat_record.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/liveness.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  fuzz::FuzzDoor f;
  Configuration& c = f.door.config;
  c.exchangeDir = fuzz::home();
  c.chatCount = c.chatsToSelect = 3;
  c.maxChatters = 8;
  c.multiColor = 1;
  f.door.settings = settingsFromConfiguration(c);
  f.door.session.lineNumber = 3;
  f.door.session.userScreenLines = 24;
  f.door.session.fixedSubject.assign(3, "");
  f.put("CHANNELS.CHT", fuzz::bytesOf(data, 8));
  f.put("CHATS.CHT", fuzz::bytesOf(data + 8, size - 8));
  f.put("NOTIFY.CHT", std::string(16, '\0'));
  f.put("LOCKS.CHT", "!!!");
  f.survive([&] {
    sizeMemberTable(f.door);
    for (int k = 1; k <= 3; ++k) {
      readChatShortly(f.door, k);
      findStaleEntry(f.door);
      chatIsFull(f.door);
    }
    dropDeadMembers(f.door);
  });
  return 0;
}
