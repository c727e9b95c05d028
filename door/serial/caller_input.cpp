#include "door/serial/caller_input.hpp"

#include "door/download/gbp_session.hpp"
#include "door/serial/line.hpp"

namespace gabbler {

namespace {

constexpr unsigned char frameStart = 3;

}  // namespace

std::string readCallerKey(Door& door) {
  std::string byte = readChar(door);
  if (!byte.empty() && static_cast<unsigned char>(byte[0]) == frameStart) {
    receiveFrame(door);
    return {};
  }
  return byte;
}

}  // namespace gabbler
