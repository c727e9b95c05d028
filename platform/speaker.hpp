// The Speaker seam: the PC speaker of the page tune.
#pragma once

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

}  // namespace gabbler::platform
