// The Speaker seam: the PC speaker of the page tune.
#pragma once

#include <functional>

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

// The console's own speaker: the tone ioctl on the terminal `descriptor` gives (-1 for
// none). Only a Linux virtual console sounds; any other terminal refuses the ioctl and
// the tone stays silent.
class ConsoleSpeaker : public Speaker {
 public:
  explicit ConsoleSpeaker(std::function<int()> descriptor) : descriptor_(std::move(descriptor)) {}
  ~ConsoleSpeaker() override;
  void tone(int hertz) override;

 private:
  std::function<int()> descriptor_;
  int sounding_ = -1;  // the descriptor a tone was started on
};

}  // namespace gabbler::platform
