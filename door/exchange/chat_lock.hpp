// The chat lock: byte k - 1 of LOCKS.CHT. Whoever writes another channel's NotifyRecord
// or PRIVATE.CHT record (and the leaving instance marking its own NotifyRecord) holds the
// lock of its chat while it checks and writes.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Opens LOCKS.CHT and locks the byte of chat k, with up to ten attempts; ends the door
// with "Error Locking " + path after the tenth failure.
void lockChat(Door& door, int chat);
// Unlocks the byte and closes LOCKS.CHT.
void unlockChat(Door& door, int chat);

}  // namespace gabbler
