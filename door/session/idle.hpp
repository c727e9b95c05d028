// The door's one idle step: the background steps, then the time slice given away.
//
// Every wait of the door (the key wait, the line editor, the typing loop, the text poll,
// file retries, the line's own waits for room or bytes) calls idle() and nothing else;
// no wait runs a background step of its own.
//
// The background steps run in this order, before the door sleeps:
//   1. the caller's typed text not yet written goes to his text record (the others
//      read it while he pauses);
//   2. the page tune is timed: stopped after tuneMaxSeconds, a tone silenced when its
//      time is up (the input poll starts the next line; a tone or pause is a deadline
//      the waits run up to, never a sleep);
//   3. a running transfer gets its step (the line takes a block only when it is drained
//      and no caller input waits);
//   4. the keyboard lock lights flash while a page waits for the sysop.
// The time and semaphore check is not a background step: every 180 ticks it takes the
// input poll's turn instead of a key (pollInput), so it never runs inside another wait.
//
// Re-entrancy: a background step may itself wait (a locked record's retry pauses
// through idle()). Such a nested idle() only gives the time slice away: it never runs the
// background steps again, so no step ever runs inside itself or inside another step.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// One idle step: the background steps (unless one of them is running already), then a
// wait of at most one tick that ends early when the line, a key or the exchange
// directory wakes it.
void idle(Door& door);

}  // namespace gabbler
