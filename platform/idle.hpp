// The Idle seam: give the time slice away until something happens or the next tick.
#pragma once

#include <string>
#include <string_view>

namespace gabbler::platform {

// What may end a wait early. -1 / empty = not watched.
struct WakeSources {
  int lineInput = -1;          // the line has input (or hung up)
  int lineOutput = -1;         // the line can take more output
  int keyboard = -1;           // a local key waits
  std::string_view directory;  // something in this directory changed (exchangeDir)
};

class Idle {
 public:
  virtual ~Idle() = default;
  // Waits at most `timeoutMs` milliseconds, never more than one tick. Never spins.
  virtual void wait(int timeoutMs) = 0;
  // The same, returning early when one of the sources has something new (a fake may
  // ignore them). True when a change of the directory was seen (and taken).
  virtual bool waitFor(int timeoutMs, const WakeSources& sources) {
    (void)sources;
    wait(timeoutMs);
    return false;
  }
};

// poll() on the line and the keyboard plus an inotify watch of the directory.
//
// A source that is already ready when the wait begins is left out of that wait: the door's
// loop has just run and chose not to take it (a loop that waits for carrier does not read
// keys), so waking for it again would spin. Such a loop sleeps to the next tick instead.
// Changes of the directory are different: one that came since the last wait may have come
// after the door last read the files, so it ends the wait at once; being taken by that,
// it cannot make the door spin.
class PosixIdle : public Idle {
 public:
  PosixIdle();
  ~PosixIdle() override;
  PosixIdle(const PosixIdle&) = delete;
  PosixIdle& operator=(const PosixIdle&) = delete;
  void wait(int timeoutMs) override { waitFor(timeoutMs, WakeSources{}); }
  bool waitFor(int timeoutMs, const WakeSources& sources) override;

 private:
  void watchDirectory(std::string_view directory);
  bool drainNotifications();

  int notify_ = -1;
  int watch_ = -1;
  std::string watched_;
};

}  // namespace gabbler::platform
