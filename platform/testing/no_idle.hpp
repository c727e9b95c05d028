#pragma once

#include "platform/idle.hpp"

namespace gabbler::platform {

// Tests: returns at once.
class NoIdle : public Idle {
 public:
  void wait(int) override {}
};

}  // namespace gabbler::platform
