// The caller's drop file: the first byte picks GABBLER1.DEF, DORINFO1.DEF or DOOR.SYS,
// the rest is the file.
#include <optional>

#include "door/session/caller_data.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::FuzzDoor f;
  const std::string names[] = {"GABBLER1.DEF", "DORINFO1.DEF", "DOOR.SYS"};
  const std::string& name = names[data[0] % 3];
  f.put(name, fuzz::bytesOf(data + 1, size - 1));
  SessionState& s = f.door.session;
  (data[0] % 3 == 0 ? s.dropFileGabbler : data[0] % 3 == 1 ? s.dropFileDorinfo : s.dropFileDoorSys) =
      fuzz::home() + name;
  f.survive([&] {
    std::optional<std::string> nameText;
    readDropFile(f.door, nameText);
    deriveName(f.door, nameText);
  });
  return 0;
}
