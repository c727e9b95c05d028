#include "door/download/gbp_frame.hpp"

#include "door/serial/output.hpp"

namespace gabbler {

uint16_t frameCheckValue(std::string_view typeLengthPayload) {
  unsigned sum = 0;
  for (char c : typeLengthPayload) sum += static_cast<unsigned char>(c);
  return static_cast<uint16_t>(sum % 256);
}

std::string encodeFrame(int type, std::string_view payload) {
  if (payload.size() > gbpMaxPayload) payload = payload.substr(0, gbpMaxPayload);
  const size_t n = payload.size();
  std::string frame;
  frame.reserve(n + 6);
  frame += static_cast<char>(gbpFrameStart);
  frame += static_cast<char>(type & 0xff);
  frame += static_cast<char>(n & 0xff);
  frame += static_cast<char>((n >> 8) & 0xff);
  frame.append(payload);
  const uint16_t check = frameCheckValue(std::string_view(frame).substr(1));
  frame += static_cast<char>(check & 0xff);
  frame += static_cast<char>(check >> 8);
  return frame;
}

void sendFrame(Door& door, int type, std::string_view payload) {
  if (door.session.localMode) return;
  sendString(door, encodeFrame(type, payload));
}

}  // namespace gabbler
