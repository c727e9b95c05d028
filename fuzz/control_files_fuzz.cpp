// The control files of the chats: GBFIXSUB.CTL (fixed subjects) and GBACCESS.CTL (who
// may use which chat), the first byte picks one.
#include "door/session/chat_control_files.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::FuzzDoor f;
  f.door.config.chatCount = f.door.config.chatsToSelect = 20;
  f.door.settings = settingsFromConfiguration(f.door.config);
  f.door.session.securityLevel = int16_t(data[0]);
  f.door.session.fixedSubject.assign(20, "");
  f.put(data[0] % 2 ? "GBFIXSUB.CTL" : "GBACCESS.CTL", fuzz::bytesOf(data + 1, size - 1));
  f.survive([&] {
    readFixedSubjects(f.door);
    for (int k = 1; k <= 20; ++k) checkChatAccess(f.door, k);
  });
  return 0;
}
