// GBFILES.CTL: every line read as a download area, with and without the flag words.
#include <string>

#include "door/download/areas.hpp"
#include "door/download/text_lines.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::FuzzDoor f;
  f.put("GBFILES.CTL", fuzz::bytesOf(data + 1, size - 1));
  const bool flags = data[0] & 1;
  readTextLines(f.files, fuzz::home() + "GBFILES.CTL", platform::Share::denyNone,
                [&](const std::string& line) {
                  (void)parseAreaLine(line, flags);
                  return true;
                });
  return 0;
}
