// DOOR32.SYS as a BBS writes it (or a broken one): parsed, or refused with the line named;
// a parsed file is taken into a session as the door does at start-up.
#include <cstdlib>
#include <optional>
#include <string>

#include "door/session/caller_data_linux.hpp"
#include "door/session/door32_sys.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto parsed = parseDoor32Sys(fuzz::bytesOf(data, size), error);
  if (!parsed) {
    if (error.empty()) abort();  // a refusal must say why
    return 0;
  }
  fuzz::FuzzDoor f;
  f.survive([&] {
    std::optional<std::string> nameText;
    applyDoor32Sys(f.door, *parsed, nameText);
  });
  return 0;
}
