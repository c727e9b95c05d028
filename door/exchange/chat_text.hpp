// CHATSTXT.CHT and NOTIFY.CHT: open for the whole stay in a chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Opens CHATSTXT.CHT and NOTIFY.CHT shared, each with its own ten attempts.
void openChatText(Door& door);
// Closes what openChatText opened (each at most once).
void closeNotifyFile(Door& door);
void closeChatText(Door& door);

// The text-record lock: byte 0 of the own record, held only while the owner updates it.
// No retries; a reader's two-byte header read fails while it is held. False when the
// lock or unlock failed (true with no record open: there is nothing to lock).
bool lockOwnText(Door& door);
bool unlockOwnText(Door& door);

}  // namespace gabbler
