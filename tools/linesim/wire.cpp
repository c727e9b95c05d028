#include "tools/linesim/wire.hpp"

namespace gabbler::linesim {

namespace {

// The wire went on sending while the relay was late: the sender had more waiting.
bool catchesUp(const Wire& w, int64_t now) {
  return w.senderBehind && w.freeAt >= 0 && w.freeAt < now && now - w.freeAt <= catchUpLimitNs;
}

}  // namespace

size_t wireBudget(Wire& w, int64_t now, size_t most, int64_t& lookAt) {
  if (w.byteNs <= 0) return most;
  int64_t room = fifoBytes;
  if (w.freeAt > now) {
    const int64_t ahead = (w.freeAt - now) / w.byteNs;
    if (ahead >= fifoBytes / 2) {
      lookAt = w.freeAt - (fifoBytes / 2 - 1) * w.byteNs;
      return 0;
    }
    room -= ahead;
  } else if (catchesUp(w, now)) {
    room += (now - w.freeAt) / w.byteNs;  // what the wire could have sent meanwhile
  }
  return room < int64_t(most) ? size_t(room) : most;
}

int64_t wireTake(Wire& w, int64_t now, size_t count, size_t offered) {
  if (w.byteNs <= 0) return now;
  const int64_t length = int64_t(count) * w.byteNs;
  int64_t start = now;
  if (w.freeAt > now) {
    start = w.freeAt;
  } else if (w.freeAt >= 0) {
    int64_t gap = now - w.freeAt;
    if (catchesUp(w, now)) {
      // The bytes left the sender's queue as soon as the wire was free; fewer than the
      // time allows means the sender ran dry somewhere in between.
      const int64_t made = length < gap ? length : gap;
      w.caughtUpNs += made;
      gap -= made;
      start = now - made;
    }
    if (gap > 0) {
      w.idleNs += gap;
      ++w.gaps;
      if (gap > w.longestGapNs) w.longestGapNs = gap;
    }
  }
  w.freeAt = start + length;
  w.senderBehind = count >= offered;
  return w.freeAt;
}

void wireSenderIdle(Wire& w) { w.senderBehind = false; }

}  // namespace gabbler::linesim
