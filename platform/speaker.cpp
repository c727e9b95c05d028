#include "platform/speaker.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace gabbler::platform {

namespace {

// The PC timer's input clock, which the console's tone ioctl divides.
constexpr int timerHertz = 1193180;

}  // namespace

ConsoleSpeaker::~ConsoleSpeaker() {
  if (sounding_ >= 0) ::ioctl(sounding_, KIOCSOUND, 0);
}

void ConsoleSpeaker::tone(int hertz) {
  const int fd = descriptor_ ? descriptor_() : -1;
  if (fd < 0) return;
  const unsigned long count = hertz > 0 ? static_cast<unsigned long>(timerHertz / hertz) : 0;
  if (::ioctl(fd, KIOCSOUND, count) == 0) sounding_ = count != 0 ? fd : -1;
}

}  // namespace gabbler::platform
