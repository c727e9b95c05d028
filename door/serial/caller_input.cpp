#include "door/serial/caller_input.hpp"

#include "door/download/gbp_session.hpp"
#include "door/serial/caller_keys.hpp"
#include "door/serial/line.hpp"

namespace gabbler {

namespace {

constexpr unsigned char frameStart = 3;

}  // namespace

std::string readCallerKey(Door& door) {
  std::string& kept = door.serial.keyBuffer;
  const bool utf8 = door.serial.utf8 && !avatarMode(door.terminal);
  // Only the bytes the front key needs: whatever follows stays on the line.
  for (size_t need = bytesToDecide(kept, utf8); kept.size() < need;
       need = bytesToDecide(kept, utf8)) {
    const size_t before = kept.size();
    bufferArrivedInput(door, need);
    if (kept.size() == before) break;
  }
  if (kept.empty()) return {};
  if (static_cast<unsigned char>(kept[0]) == frameStart) {
    kept.erase(0, 1);
    receiveFrame(door);
    return {};
  }
  // A UTF-8 character whose rest is still on its way waits for it; a byte that cannot
  // continue it drops it.
  if (normalizeKeyFront(kept, utf8) == KeyFront::needMore) return {};
  return readChar(door);
}

}  // namespace gabbler
