// Pacing on a line whose output queue cannot be seen. A pseudo terminal hands everything
// written to its other side at once and reports an empty queue, so a transfer would run
// a whole terminal buffer ahead of the line and chat text would wait behind it. There the
// door counts what it wrote and lets it leave at the line's speed (10 bits a byte): a
// transfer block goes out only when what is ahead of the line would leave within a moment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "door/context.hpp"

namespace gabbler {

// True when the door paces the line itself (remote, a known speed, an unseen queue).
bool linePaced(Door& door);
// Notes `count` bytes the line took.
void noteLineWrite(Door& door, size_t count);
// Bytes still ahead of the line now, by the estimate; 0 on a line not paced.
int64_t lineBacklog(Door& door);
// True while more than a moment's bytes are ahead of a paced line.
bool lineRunsAhead(Door& door);
// Milliseconds until the paced line is down to a moment's bytes (0 when it is).
int lineCatchUpMs(Door& door);
// The caller answered something sent when bytesWritten was `mark`: whatever was written
// before it has left the line.
void lineCaughtUp(Door& door, uint64_t mark);

}  // namespace gabbler
