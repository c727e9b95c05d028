// The GBP transfer engine as the rest of the door drives it.
#pragma once

#include <cstdint>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// One step of a running transfer; nothing when none runs. Never waits: data goes out only
// onto a drained line with no caller input waiting, one block (with the window end and
// end-of-file frames after it) a step.
void pumpTransfer(Door& door);

// A valid frame from the caller's program arrived while a frame of ours waited for an
// answer: what was written before that frame has left the line, and the turnaround of a
// window end's answer is noted.
void answerArrived(Door& door, int type);

// True while file data waits only for the line to drain: the idle step then looks again
// within a millisecond, so the line never stands still between blocks.
bool transferWaitsForLine(Door& door);

// Ends the current file (completed, or aborted) and moves on to the next of the list.
void fileDone(Door& door, bool aborted);

// The caller's program asked for the current file's data from byte `offset` on (19: 0;
// 60: a resume). False when the offset lies beyond the end of the file.
bool startFileData(Door& door, int64_t offset);

// Gives a local copy the source's date and time (DOS date and time words).
void setFileStamp(Door& door, const std::string& path, int dosDate, int dosTime);

// The block size and count for a line of `commSpeed` bps: a twentieth of the speed, in
// blocks of at most 255 bytes (1024 in one block when the speed is unknown).
void transferBlocks(int32_t commSpeed, int32_t& blockSize, int16_t& blockCount);
// Sets the transfer's blocks for the session's line.
void chooseTransferBlocks(Door& door);

}  // namespace gabbler
