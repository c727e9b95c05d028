#include "door/serial/caller_input.hpp"

#include "door/download/gbp_session.hpp"
#include "door/serial/caller_keys.hpp"
#include "door/serial/line.hpp"

namespace gabbler {

namespace {

constexpr unsigned char frameStart = 3;

}  // namespace

// Enough for the longest key sequence and a UTF-8 character behind it.
constexpr size_t keyLookahead = 16;

std::string readCallerKey(Door& door) {
  std::string& kept = door.serial.keyBuffer;
  bufferArrivedInput(door, keyLookahead);
  if (kept.empty()) return {};
  if (static_cast<unsigned char>(kept[0]) == frameStart) {
    kept.erase(0, 1);
    receiveFrame(door);
    return {};
  }
  const bool utf8 = door.serial.utf8 && !avatarMode(door.terminal);
  if (normalizeKeyFront(kept, utf8) == KeyFront::needMore) {
    // The rest of a character is on its way; a byte that cannot continue it drops it.
    bufferArrivedInput(door, keyLookahead);
    if (normalizeKeyFront(kept, utf8) == KeyFront::needMore) return {};
  }
  return readChar(door);
}

}  // namespace gabbler
