// A door with a real line under test: FOSSIL mode on a pseudo terminal or a socket, or
// internal mode on a pseudo terminal named by GABBLER_COM1. The test holds the peer's
// descriptor (the caller's side). Time is a fake clock that every idle step moves one tick
// after a real wait of a millisecond, so tick limits run fast and exactly.
#pragma once

#include <ostream>
#include <string>

#include "platform/idle.hpp"
#include "platform/testing/fake_clock.hpp"
#include "tests/support/door_fixture.hpp"
#include "tests/support/pty_pair.hpp"

namespace gabbler::test {

enum class LineMode { fossilPty, fossilSocket, internalPty };

inline std::ostream& operator<<(std::ostream& out, LineMode mode) {
  switch (mode) {
    case LineMode::fossilPty: return out << "FOSSIL on a pty";
    case LineMode::fossilSocket: return out << "FOSSIL on a socket";
    default: return out << "internal on a pty";
  }
}

class TickingIdle : public platform::Idle {
 public:
  explicit TickingIdle(platform::FakeClock& clock) : clock_(clock) {}
  void wait(int timeoutMs) override { waitFor(timeoutMs, {}); }
  bool waitFor(int, const platform::WakeSources& sources) override {
    const bool changed = real_.waitFor(1, sources);
    clock_.advanceTicks(1);
    ++waits;
    return changed;
  }
  int waits = 0;

 private:
  platform::FakeClock& clock_;
  platform::PosixIdle real_;
};

struct LineFixture : DoorFixture {
  explicit LineFixture(LineMode mode);
  ~LineFixture();

  // The caller's side.
  void peerWrite(const std::string& bytes);
  std::string peerRead(size_t count, int timeoutMs = 10000);
  std::string peerReadAvailable(int quietMs = 100);
  void peerClose();

  LineMode mode;
  TickingIdle ticking{clock};
  PtyPair pty{false};
  int peer = -1;
  int doorSide = -1;  // FOSSIL: the descriptor handed to the door
};

}  // namespace gabbler::test
