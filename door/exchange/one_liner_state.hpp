// Private one-liners: the receipt awaited.
#pragma once

#include <cstdint>

namespace gabbler {

struct OneLinerState {
  int16_t pendingReceipt = 0;  // channel of the member whose receipt is awaited; 0 = none
};

}  // namespace gabbler
