// The timing of one direction of the simulated line: a wire that carries a byte every
// byteNs behind a small UART buffer. The relay asks how many bytes it may read now, reads,
// and is told when they arrive at the far end.
//
// The relay thread can wake late (a loaded machine). A real UART would have gone on
// sending from the sender's queue meanwhile, so when the last read took all it was offered
// (the sender had more waiting) the wire's time carries on from where it stood instead of
// restarting at the late wake-up: the bytes it could have sent meanwhile are read at once.
// Only when the sender had nothing more does the wire really stand idle; that time is
// counted, so a benchmark can tell the sender's gaps from the line's own pace.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gabbler::linesim {

// The bytes a UART would hold ahead of the wire: the sender sees its output leave at the
// line's speed, in steps of half this many bytes.
constexpr int64_t fifoBytes = 64;
// The most wire time made up after a late wake-up.
constexpr int64_t catchUpLimitNs = 1000000000;

struct Wire {
  int64_t byteNs = 0;           // 0: unlimited
  int64_t freeAt = -1;          // when everything read so far has left (-1: nothing yet)
  bool senderBehind = false;    // the last read took all it was offered
  // Where the time went: the wire standing idle between bytes (the sender had nothing),
  // in how many gaps and the longest; and wire time made up after late wake-ups.
  int64_t idleNs = 0;
  uint64_t gaps = 0;
  int64_t longestGapNs = 0;
  int64_t caughtUpNs = 0;
};

// How many bytes the relay may read at `now` (at most `most`); 0 when the buffer is full,
// and then `lookAt` is when to look again.
size_t wireBudget(Wire& w, int64_t now, size_t most, int64_t& lookAt);
// `count` bytes (1 or more) were read at `now` out of `offered`; returns when the last of
// them has crossed the wire.
int64_t wireTake(Wire& w, int64_t now, size_t count, size_t offered);
// A read found nothing: the sender is idle, the wire stops when its buffer is empty.
void wireSenderIdle(Wire& w);

}  // namespace gabbler::linesim
