// The GBP transfer engine as the rest of the door drives it.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// One step of a running transfer; nothing when none runs.
void pumpTransfer(Door& door);

// The block size and count for a line of `commSpeed` bps: a twentieth of the speed, in
// blocks of at most 255 bytes (1024 in one block when the speed is unknown).
void transferBlocks(int32_t commSpeed, int32_t& blockSize, int16_t& blockCount);
// Sets the transfer's blocks for the session's line.
void chooseTransferBlocks(Door& door);

}  // namespace gabbler
