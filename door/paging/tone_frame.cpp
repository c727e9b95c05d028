/*
 * Packs a tone's two numbers into four bytes and sends them as one frame.
 */
#include "door/paging/tone_frame.hpp"

#include "door/download/gbp_frame.hpp"

namespace gabbler {

std::string toneFramePayload(int hertz, int ticks) {
  std::string payload;
  for (int value : {hertz, ticks}) {
    // Low byte first: 440 and 9 give B8 01 09 00 in hex.
    payload += char(value & 0xFF);
    payload += char((value >> 8) & 0xFF);
  }
  return payload;
}

void sendToneFrame(Door& door, int hertz, int ticks) {
  sendFrame(door, toneFrameType, toneFramePayload(hertz, ticks));
}

}  // namespace gabbler
