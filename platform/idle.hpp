// The Idle seam: give the time slice away until something happens or the next tick.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gabbler::platform {

// What may end a wait early. -1 / empty = not watched.
struct WakeSources {
  int lineInput = -1;          // the line has input (or hung up)
  int lineOutput = -1;         // the line can take more output
  int keyboard = -1;           // a local key waits
  std::string_view directory;  // something in this directory changed (exchangeDir)
  // Wake-up files: when any is given, only a poke of one of these ends the wait, and the
  // directory is watched only when they cannot be (see PosixIdle).
  std::array<std::string_view, 2> files{};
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
  // Wakes whoever watches the wake-up file `path` (creating it when missing). Nothing
  // happens when that is impossible: the watchers still look at their next tick.
  virtual void poke(std::string_view path) { (void)path; }
  // Why changes cannot end a wait early, for the sysop's log; empty when they can.
  virtual std::string wakeTrouble() const { return {}; }
};

// The log text for a door that got no inotify instance (errno `error`).
std::string changeWatchTrouble(int error);

// poll() on the line and the keyboard plus one inotify instance watching either the
// wake-up files or, when there are none or they cannot be watched, the directory.
//
// A wake-up file holds one byte; a poke rewrites it, which every watcher sees as a
// modification. A missing file is created with the read/write bits of its directory (so
// doors of other users in the directory's group may poke and watch it). Without inotify
// (instances used up, or a file system that has none) every wait simply lasts to the next
// tick, and each wait first looks at the wake-up files' change times: a poke since the last
// wait ends it at once (two pokes within the file system's time step may look like one;
// the door's quiet-member rule is still the floor). A wake-up file deleted while watched is
// watched again (created anew) at the next wait.
//
// A source that is already ready when the wait begins is left out of that wait: the door's
// loop has just run and chose not to take it (a loop that waits for carrier does not read
// keys), so waking for it again would spin. Such a loop sleeps to the next tick instead.
// Changes of the directory are different: one that came since the last wait may have come
// after the door last read the files, so it ends the wait at once; being taken by that,
// it cannot make the door spin.
class PosixIdle : public Idle {
 public:
  // `changeWatch` false: no inotify instance, as when the user's instances are used up.
  explicit PosixIdle(bool changeWatch = true);
  ~PosixIdle() override;
  PosixIdle(const PosixIdle&) = delete;
  PosixIdle& operator=(const PosixIdle&) = delete;
  void wait(int timeoutMs) override { waitFor(timeoutMs, WakeSources{}); }
  bool waitFor(int timeoutMs, const WakeSources& sources) override;
  void poke(std::string_view path) override;
  std::string wakeTrouble() const override;

  // What the instance watches now (for tests and the benchmark): the wake-up files, or
  // the directory alone when it fell back to it.
  bool watchesFiles() const { return !fileWatches_.empty(); }
  bool watchesDirectory() const { return watch_ >= 0; }
  bool hasChangeWatch() const { return notify_ >= 0; }

 private:
  struct Watched {
    std::string path;
    int descriptor = -1;
  };
  struct Poked {
    std::string path;
    int fd = -1;
  };
  void watch(const WakeSources& sources);
  bool sameWatch(const WakeSources& sources) const;
  void unwatchAll();
  bool drainNotifications();
  bool pokedSinceLastLook(const WakeSources& sources);

  int notify_ = -1;
  int notifyError_ = 0;  // errno of the failed inotify_init1
  struct Stamp {
    std::string path;
    long long seconds = 0;
    long nanoseconds = 0;
  };
  std::vector<Stamp> stamps_;  // without inotify: the wake-up files' last change times
  int watch_ = -1;  // the directory watch
  std::string watched_;  // the directory watched (or asked for, while files are watched)
  std::vector<std::string> files_;  // the wake-up files asked for
  std::vector<Watched> fileWatches_;
  bool rewatch_ = false;  // a watched file went away: set the watches up again
  std::vector<Poked> poked_;  // wake-up files kept open for pokes, newest last
};

}  // namespace gabbler::platform
