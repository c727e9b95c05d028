#pragma once

#include <vector>

#include "platform/speaker.hpp"

namespace gabbler::platform {

// Tests: records every tone.
class RecordingSpeaker : public Speaker {
 public:
  std::vector<int> tones;
  void tone(int hertz) override { tones.push_back(hertz); }
};

}  // namespace gabbler::platform
