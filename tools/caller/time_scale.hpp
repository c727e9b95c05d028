// Time-outs of the test peers stretched by GABBLER_TEST_TIME_SCALE (a whole number, 1 when
// unset): in a build whose programs run slower (the sanitizers) they wait longer for the
// same things; what is checked stays the same.
#pragma once

#include <cstdlib>

namespace gabbler::caller {

inline int timeScale() {
  static const int scale = [] {
    const char* text = std::getenv("GABBLER_TEST_TIME_SCALE");
    const int n = text != nullptr ? std::atoi(text) : 1;
    return n >= 1 && n <= 20 ? n : 1;
  }();
  return scale;
}

inline int scaledMs(int ms) { return ms * timeScale(); }

}  // namespace gabbler::caller
