// The Line seam: the connection to the caller (see door/serial for the door's side).
// Low-level, non-blocking primitives only; tick limits and messages live above it.
#pragma once

#include <cstddef>

namespace gabbler::platform {

class Line {
 public:
  virtual ~Line() = default;
  // False once the peer has hung up (or the line was shut down by setDtr(false) where
  // that is the only way to drop a call). Never blocks.
  virtual bool carrier() = 0;
  virtual size_t available() = 0;                     // bytes ready to read now
  virtual size_t read(char* buffer, size_t max) = 0;  // never blocks
  virtual size_t write(const char* data, size_t count) = 0;  // never blocks; bytes accepted
  virtual bool outputEmpty() = 0;
  // False where outputEmpty cannot see what waits (a pseudo terminal hands everything on to
  // its other side at once): the door then paces itself by the line's speed.
  virtual bool outputQueueVisible() { return true; }
  virtual void purgeInput() = 0;
  virtual void purgeOutput() = 0;
  virtual void setDtr(bool on) = 0;
  virtual int pollDescriptor() const = 0;  // -1 when there is none
  // The descriptor to watch for room to write (differs from pollDescriptor on a pipe pair).
  virtual int outputDescriptor() const { return pollDescriptor(); }
  // Flow control of the connection (XON/XOFF sent when input fills, XON/XOFF obeyed,
  // CTS/RTS); only a terminal has any.
  virtual void setFlowControl(bool /*sendXon*/, bool /*receiveXon*/, bool /*ctsRts*/) {}
  // Gives the line back as it was found (terminal settings). Without it the settings the
  // door made stay ("left hot").
  virtual void release() {}
  // The caller's window as his terminal reported it (telnet NAWS); false when unknown.
  virtual bool windowSize(int& /*columns*/, int& /*rows*/) { return false; }
  // True while the line has asked for the window size and no answer came yet.
  virtual bool awaitingWindowSize() { return false; }
};

// No line at all (local mode): carrier always present, nothing arrives, nothing is sent.
class NoLine : public Line {
 public:
  bool carrier() override { return true; }
  size_t available() override { return 0; }
  size_t read(char*, size_t) override { return 0; }
  size_t write(const char*, size_t count) override { return count; }
  bool outputEmpty() override { return true; }
  void purgeInput() override {}
  void purgeOutput() override {}
  void setDtr(bool) override {}
  int pollDescriptor() const override { return -1; }
};

}  // namespace gabbler::platform
