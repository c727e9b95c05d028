// The one way out to the caller's line. Every writer of the door sends through here:
// the screen's chat bytes (sendString, sendLine) and the transfer's blocks
// (offerTransferBlock), so the two can share the line without knowing of each other.
//
// Chat bytes go first: they leave at once, after the rest of a block already begun (a
// block is never cut by chat bytes). A transfer block starts only when no chat bytes wait,
// the line has sent everything before it and no caller input waits; otherwise it is
// refused and offered again on the transfer's next step.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Sends chat bytes; gives up on the rest when the carrier goes or after 180 ticks
// without the line taking it all. Local mode: nothing is sent.
void sendString(Door& door, const std::string& text);
void sendLine(Door& door, const std::string& text);  // text + CR LF

// Offers one transfer block; true when it was taken (it may still be leaving: its rest
// goes out before any later byte), false when the line is not free for it now.
bool offerTransferBlock(Door& door, const std::string& block);
// True while a block taken by offerTransferBlock has bytes the line did not take yet.
bool transferBlockLeaving(const Door& door);

}  // namespace gabbler
