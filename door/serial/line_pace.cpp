#include "door/serial/line_pace.hpp"

#include "platform/clock.hpp"
#include "platform/line.hpp"

namespace gabbler {

namespace {

constexpr int64_t msPerDay = 86400000;
// What may stay ahead of the line when the next block is written: enough that the line
// never stands still while the door wakes, little enough not to delay chat text.
constexpr int64_t allowanceMs = 50;

int64_t bytesPerSecond(const Door& door) { return int64_t(door.session.commSpeed) / 10; }

int64_t allowanceBytes(const Door& door) { return bytesPerSecond(door) * allowanceMs / 1000; }

// Bytes still ahead of the line at `now`. The count is kept as the bytes ahead at one
// moment (paceStampMs) and worked out from there at every look, so that looking often
// never rounds the line's progress away.
int64_t backlogAt(const Door& door, int64_t now) {
  const SerialState& s = door.serial;
  if (s.paceStampMs < 0 || s.paceBacklog == 0) return 0;
  int64_t elapsed = now - s.paceStampMs;
  if (elapsed < 0) elapsed += msPerDay;  // past midnight
  const int64_t gone = elapsed * bytesPerSecond(door) / 1000;
  return gone >= s.paceBacklog ? 0 : s.paceBacklog - gone;
}

// Counts from now on, with `backlog` bytes ahead of the line.
void restartCount(Door& door, int64_t now, int64_t backlog) {
  door.serial.paceStampMs = now;
  door.serial.paceBacklog = backlog;
}

}  // namespace

bool linePaced(Door& door) {
  return !door.session.localMode && !door.serial.uartActive && door.session.commSpeed > 0 &&
         !door.os.line->outputQueueVisible();
}

void noteLineWrite(Door& door, size_t count) {
  door.serial.bytesWritten += count;
  if (count == 0 || !linePaced(door)) return;
  const int64_t now = door.os.clock->millisecondsOfDay();
  restartCount(door, now, backlogAt(door, now) + int64_t(count));
}

int64_t lineBacklog(Door& door) {
  if (!linePaced(door)) return 0;
  const int64_t backlog = backlogAt(door, door.os.clock->millisecondsOfDay());
  if (backlog == 0) door.serial.paceBacklog = 0;  // all gone: the stamp no longer counts
  return backlog;
}

bool lineRunsAhead(Door& door) { return lineBacklog(door) > allowanceBytes(door); }

int lineCatchUpMs(Door& door) {
  const int64_t over = lineBacklog(door) - allowanceBytes(door);
  if (over <= 0) return 0;
  const int64_t ms = (over * 1000 + bytesPerSecond(door) - 1) / bytesPerSecond(door);
  return ms > 1000 ? 1000 : int(ms);
}

void lineCaughtUp(Door& door, uint64_t mark) {
  SerialState& s = door.serial;
  if (mark > s.bytesWritten || !linePaced(door)) return;
  const int64_t now = door.os.clock->millisecondsOfDay();
  const int64_t since = int64_t(s.bytesWritten - mark);
  if (since < backlogAt(door, now)) restartCount(door, now, since);
}

}  // namespace gabbler
