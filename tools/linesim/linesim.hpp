// The line simulator: joins two ends (pseudo terminals or socket pairs) like a modem
// connection of a chosen speed, with optional delay, line noise and a way to drop the
// carrier. Tests and benchmarks put a door on one end and a caller on the other.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tools/linesim/wire.hpp"

namespace gabbler::linesim {

struct Options {
  long bitRate = 0;           // bits per second, 10 bits a byte (8N1); 0 = unlimited
  int delayMs = 0;            // one-way delay of every byte
  double corruptionRate = 0;  // chance that a byte arrives with one bit flipped
  unsigned seed = 1;          // of the noise
};

enum class EndKind { pty, socket };

struct Stats {
  uint64_t bytes[2] = {0, 0};      // [0]: from end A to end B, [1]: from B to A
  uint64_t corrupted[2] = {0, 0};
  // The wire's time (see wire.hpp): idle between bytes, in how many gaps, the longest
  // gap, and wire time made up after the relay woke late (nanoseconds).
  int64_t idleNs[2] = {0, 0};
  uint64_t gaps[2] = {0, 0};
  int64_t longestGapNs[2] = {0, 0};
  int64_t caughtUpNs[2] = {0, 0};
};

class LineSimulator {
 public:
  LineSimulator(EndKind a, EndKind b, const Options& options);
  ~LineSimulator();
  LineSimulator(const LineSimulator&) = delete;
  LineSimulator& operator=(const LineSimulator&) = delete;

  bool ok() const { return ok_; }
  // A pseudo-terminal end (0 = A, 1 = B): the path of its slave, in raw mode; a program
  // opens it as its line. "" for a socket end.
  const std::string& slavePath(int end) const { return ends_[end].slavePath; }
  // A socket end: the far socket for the program on that end; the caller owns it from now
  // on. -1 for a pseudo-terminal end or when already taken.
  int takeSocket(int end);

  void start();  // relays on a thread of its own
  void stop();   // ends the relay (also from another thread)
  void run();    // relays on the calling thread until stop()

  // Drops the carrier of one end (0, 1) or of both (-1): the simulator closes its side,
  // so the program there sees its line hang up (POLLHUP, end of file, SIGHUP on a
  // controlling terminal).
  void dropCarrier(int end);
  Stats stats() const;

 private:
  struct End {
    EndKind kind = EndKind::pty;
    int fd = -1;        // our side: the pty master or our socket
    int holdSlave = -1; // our own open slave, so the master never reads EIO meanwhile
    int farSocket = -1; // socket end: the program's side until taken
    std::string slavePath;
    bool silent = false;  // its program closed its side
  };
  struct Chunk;
  struct Direction;

  void relay();
  void wake();
  void closeEnd(int end);

  Options options_;
  End ends_[2];
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> dropRequest_{0};  // bit 0: end A, bit 1: end B
  mutable std::mutex statsMutex_;
  Stats stats_;
  std::thread thread_;
  bool ok_ = false;
};

}  // namespace gabbler::linesim
