// Typed-text writer, per-member readers and event polling.
#pragma once

#include <cstdint>

namespace gabbler {

struct TextFlowState {
  bool broadcastBusy = false;  // a broadcast runs (a nested one returns at once)
  int32_t lastEventPoll = 0;   // tick count of the last event poll
};

}  // namespace gabbler
