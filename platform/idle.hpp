// The Idle seam: give the time slice away until something happens or the next tick.
#pragma once

namespace gabbler::platform {

class Idle {
 public:
  virtual ~Idle() = default;
  // Waits at most `timeoutMs` milliseconds, returning early when the line, the local
  // keyboard or the exchange directory has something new. Never spins.
  virtual void wait(int timeoutMs) = 0;
};

// Tests: returns at once.
class NoIdle : public Idle {
 public:
  void wait(int) override {}
};

}  // namespace gabbler::platform
