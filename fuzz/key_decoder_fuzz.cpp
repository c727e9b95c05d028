// The terminal key decoder on whatever the caller's terminal sends, fed in pieces.
#include <algorithm>
#include <cstdlib>

#include "fuzz/fuzz_door.hpp"
#include "platform/key_decoder.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  platform::KeyDecoder decoder(data[0] & 1);
  const size_t piece = size_t(data[0] >> 1) % 7 + 1;
  for (size_t at = 1; at < size; at += piece) {
    decoder.feed(fuzz::bytesOf(data + at, std::min(piece, size - at)));
    for (int i = 0; !decoder.next(false).empty(); ++i)
      if (i > 4096) abort();  // a key out of nothing, forever
  }
  for (int i = 0; decoder.pending(); ++i) {
    decoder.next(true);
    if (i > 65536) abort();  // quiet input must empty the buffer
  }
  return 0;
}
