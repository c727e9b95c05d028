// The Speaker seam: the PC speaker of the page tune.
#pragma once

#include <utility>
#include <vector>

namespace gabbler::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone(int hertz) = 0;  // 0 = silence
};

class SilentSpeaker : public Speaker {
 public:
  void tone(int) override {}
};

// Tests: records every tone.
class RecordingSpeaker : public Speaker {
 public:
  std::vector<int> tones;
  void tone(int hertz) override { tones.push_back(hertz); }
};

}  // namespace gabbler::platform
