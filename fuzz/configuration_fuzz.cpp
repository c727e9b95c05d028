// GABBLER.DAT as the door and the setup read it; what the setup accepts is written back
// and read again the same.
#include <cstdlib>

#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoor f;
  f.put("GABBLER.DAT", fuzz::bytesOf(data, size));
  Configuration door;
  std::string message;
  readConfigurationForDoor(f.files, fuzz::home(), door, message);
  Configuration setup;
  if (readConfigurationForSetup(f.files, fuzz::home(), setup) == SetupReadResult::ok) {
    if (writeConfiguration(f.files, fuzz::home(), setup) != 0) abort();
    Configuration again;
    if (readConfigurationForSetup(f.files, fuzz::home(), again) != SetupReadResult::ok) abort();
    // A write normalises (chatCount follows chatsToSelect); nothing else may change.
    normaliseConfiguration(setup);
    if (encodeConfiguration(again) != encodeConfiguration(setup)) abort();
  }
  return 0;
}
