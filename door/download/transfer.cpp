// The transfer's blocks; the engine itself is a placeholder until it lands.
#include "door/download/transfer.hpp"

#include "door/session/numbers.hpp"

namespace gabbler {

void pumpTransfer(Door&) {}

void transferBlocks(int32_t commSpeed, int32_t& blockSize, int16_t& blockCount) {
  int32_t n = commSpeed / 20;
  if (n <= 0) n = 1024;
  if (n >= 256) {
    blockCount = saturate<int16_t>((int64_t(n) + 254) / 255);
    blockSize = 255;
  } else {
    blockCount = 1;
    blockSize = n;
  }
}

void chooseTransferBlocks(Door& door) {
  transferBlocks(door.session.commSpeed, door.transfer.blockSize, door.transfer.blockCount);
}

}  // namespace gabbler
