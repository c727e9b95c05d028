// The door's command line as a BBS (or a caller's typing, through a BBS menu) gives it.
#include "door/session/command_line.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoor f;
  const std::string tail(fuzz::bytesOf(data, size));
  f.survive([&] {
    commandLineWidth(tail);
    parseCommandLine(f.door, tail);
  });
  return 0;
}
