/*
 * Carries bytes between two ends at the pace of a line with the set bit rate, with one relay loop
 * serving both directions. The constructor opens the ends and a wake pipe, and start() and run()
 * do nothing unless it set ok_. In the loop, bytes read from one end are limited by the wire's
 * budget, may have bits flipped, and wait in a queue until they are due at the other end. Callers
 * reach a running loop through the atomics stopping_ and dropRequest_ and then a byte in the wake
 * pipe, while the statistics are shared under a mutex.
 */
#include "tools/linesim/linesim.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <random>
#include <vector>

namespace gabbler::linesim {

namespace {

int64_t nowNs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Tested before a read, not after, so a queue can pass it by one read of up to 64 KiB.
constexpr size_t queueLimit = 256 * 1024;  // in flight at unlimited speed

}  // namespace

struct LineSimulator::Chunk {
  std::string data;
  int64_t due;  // delivery time (ns)
};

struct LineSimulator::Direction {
  int from, to;  // end numbers
  std::deque<Chunk> queue;
  // Bytes in the queue, kept in step with partial writes; it must change whenever the queue does.
  size_t queued = 0;
  Wire wire;
};

// Any failure returns early with ok_ still false. Descriptors opened by then stay in their fields,
// where the destructor finds them.
LineSimulator::LineSimulator(EndKind a, EndKind b, const Options& options) : options_(options) {
  EndKind kinds[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    End& e = ends_[i];
    e.kind = kinds[i];
    if (e.kind == EndKind::pty) {
      e.fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      char name[128];
      if (e.fd < 0 || grantpt(e.fd) != 0 || unlockpt(e.fd) != 0 ||
          ptsname_r(e.fd, name, sizeof name) != 0)
        return;
      e.slavePath = name;
      e.holdSlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (e.holdSlave < 0) return;
      // The mode belongs to the terminal, not to this descriptor, so a program opening the slave
      // later finds it raw: no echo and no newline translation.
      struct termios t {};
      tcgetattr(e.holdSlave, &t);
      cfmakeraw(&t);
      tcsetattr(e.holdSlave, TCSANOW, &t);
    } else {
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
      e.fd = sv[0];
      e.farSocket = sv[1];
    }
    // One thread serves both ends, so a read or write that blocked on one would stall the other.
    setNonBlocking(e.fd);
  }
  int wakePipe[2];
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead_ = wakePipe[0];
  wakeWrite_ = wakePipe[1];
  ok_ = true;
}

LineSimulator::~LineSimulator() {
  // The relay must have ended before its descriptors are closed, and stop() still needs the wake
  // pipe, which is why that goes last.
  stop();
  for (int i = 0; i < 2; ++i) {
    closeEnd(i);
    if (ends_[i].farSocket >= 0) close(ends_[i].farSocket);
  }
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

int LineSimulator::takeSocket(int end) {
  int fd = ends_[end].farSocket;
  ends_[end].farSocket = -1;
  return fd;
}

void LineSimulator::start() {
  if (!ok_ || thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { relay(); });
}

void LineSimulator::stop() {
  // The flag is set before the wake byte, so the loop sees it when it comes round. The relay
  // thread itself may call this: it skips the join, which would otherwise wait for itself.
  stopping_ = true;
  wake();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void LineSimulator::run() {
  if (!ok_) return;
  relay();
}

void LineSimulator::dropCarrier(int end) {
  // Both ends give 3, end 0 gives 1 and end 1 gives 2. Requests are or-ed together, so two quick
  // calls for different ends both count.
  dropRequest_ |= end < 0 ? 3 : (1 << end);
  wake();
  if (!thread_.joinable()) {
    // Not relaying (yet): close at once.
    for (int i = 0; i < 2; ++i)
      if (dropRequest_ & (1 << i)) closeEnd(i);
    dropRequest_ = 0;
  }
}

Stats LineSimulator::stats() const {
  std::lock_guard<std::mutex> lock(statsMutex_);
  return stats_;
}

void LineSimulator::wake() {
  if (wakeWrite_ < 0) return;
  char c = 1;
  // The result does not matter: if the pipe is full, it is already readable and the loop will wake
  // anyway.
  ssize_t ignored = write(wakeWrite_, &c, 1);
  (void)ignored;
}

void LineSimulator::closeEnd(int end) {
  End& e = ends_[end];
  if (e.fd >= 0) close(e.fd);
  if (e.holdSlave >= 0) close(e.holdSlave);
  e.fd = -1;
  e.holdSlave = -1;
}

void LineSimulator::relay() {
  // A byte takes ten bit times: at 2400 bits per second that is 4166666 ns. Unlimited speed gives
  // 0.
  const int64_t byteNs = options_.bitRate > 0 ? 10LL * 1000000000 / options_.bitRate : 0;
  const int64_t delayNs = int64_t(options_.delayMs) * 1000000;
  std::mt19937 noise(options_.seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::uniform_int_distribution<int> bit(0, 7);
  Direction dirs[2] = {{0, 1, {}, 0, {}}, {1, 0, {}, 0, {}}};
  for (Direction& d : dirs) d.wire.byteNs = byteNs;
  std::vector<char> scratch(64 * 1024);

  while (!stopping_) {
    // Taking and clearing the request in one step keeps a bit set at the same moment from being
    // lost.
    if (int drop = dropRequest_.exchange(0)) {
      for (int i = 0; i < 2; ++i)
        if (drop & (1 << i)) closeEnd(i);
    }
    int64_t now = nowNs();
    int64_t nextWake = -1;  // absolute time the loop must look again, -1 = none
    auto wakeAt = [&](int64_t t) {
      if (nextWake < 0 || t < nextWake) nextWake = t;
    };

    // Read: as much as the wire can take now.
    bool wantRead[2] = {false, false};
    for (Direction& d : dirs) {
      int from = ends_[d.from].fd;
      // With either end closed, bytes in flight are discarded in both directions.
      if (from < 0 || ends_[d.to].fd < 0) {
        d.queue.clear();
        d.queued = 0;
        continue;
      }
      // Nothing more is read from this end, but what it sent earlier is still delivered below.
      if (ends_[d.from].silent) continue;
      int64_t lookAt = 0;
      const size_t budget = wireBudget(d.wire, now, scratch.size(), lookAt);
      if (budget == 0) {
        wakeAt(lookAt);
        continue;
      }
      if (d.queued >= queueLimit) continue;  // woken by delivery
      ssize_t n = read(from, scratch.data(), budget);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        wireSenderIdle(d.wire);
        wantRead[d.from] = true;
        continue;
      }
      if (n <= 0) {
        // The program on that end closed its socket: nothing more comes from it.
        ends_[d.from].silent = true;
        continue;
      }
      uint64_t flipped = 0;
      if (options_.corruptionRate > 0) {
        for (ssize_t i = 0; i < n; ++i)
          if (chance(noise) < options_.corruptionRate) {
            // Exactly one bit changes: "A" (0x41) with bit 1 flipped arrives as 0x43.
            scratch[size_t(i)] = char(scratch[size_t(i)] ^ (1 << bit(noise)));
            ++flipped;
          }
      }
      const int64_t arrives = wireTake(d.wire, now, size_t(n), budget);
      d.queue.push_back({std::string(scratch.data(), size_t(n)), arrives + delayNs});
      d.queued += size_t(n);
      {
        std::lock_guard<std::mutex> lock(statsMutex_);
        stats_.bytes[d.from] += uint64_t(n);
        stats_.corrupted[d.from] += flipped;
        stats_.idleNs[d.from] = d.wire.idleNs;
        stats_.gaps[d.from] = d.wire.gaps;
        stats_.longestGapNs[d.from] = d.wire.longestGapNs;
        stats_.caughtUpNs[d.from] = d.wire.caughtUpNs;
      }
      wakeAt(now);  // look again at once: more may be waiting
    }

    // Deliver what is due.
    bool wantWrite[2] = {false, false};
    for (Direction& d : dirs) {
      int to = ends_[d.to].fd;
      while (to >= 0 && !d.queue.empty() && d.queue.front().due <= now) {
        Chunk& c = d.queue.front();
        ssize_t n = write(to, c.data.data(), c.data.size());
        if (n <= 0) {
          // The chunk stays at the front until the end is writable, so bytes never overtake each
          // other.
          wantWrite[d.to] = true;
          break;
        }
        d.queued -= size_t(n);
        if (size_t(n) < c.data.size()) {
          c.data.erase(0, size_t(n));
          wantWrite[d.to] = true;
          break;
        }
        d.queue.pop_front();
      }
      // No timer for a blocked end: its chunk is already overdue, so the timeout would be 0 and
      // the loop would spin instead of waiting for POLLOUT.
      if (!d.queue.empty() && !wantWrite[d.to]) wakeAt(d.queue.front().due);
    }

    struct pollfd fds[3];
    int count = 0;
    // The wake pipe must stay in slot 0, where it is checked after the poll.
    fds[count++] = {wakeRead_, POLLIN, 0};
    for (int i = 0; i < 2; ++i) {
      short events = short((wantRead[i] ? POLLIN : 0) | (wantWrite[i] ? POLLOUT : 0));
      if (ends_[i].fd >= 0 && events) fds[count++] = {ends_[i].fd, events, 0};
    }
    int timeoutMs = -1;
    if (nextWake >= 0) {
      int64_t left = nextWake - nowNs();
      // Rounded up to whole milliseconds: 1500000 ns waits 2 ms. Rounding down would turn the last
      // part of a millisecond into a busy loop.
      timeoutMs = left <= 0 ? 0 : int((left + 999999) / 1000000);
    }
    if (timeoutMs != 0) {
      poll(fds, nfds_t(count), timeoutMs);
      // A program that closed its pty end leaves the master reporting POLLHUP; we hold the
      // slave ourselves, so that cannot happen here. A socket whose peer closed reads 0
      // and is simply left alone.
      if (fds[0].revents & POLLIN) {
        char drain[64];
        // Empties the pipe, which ends with EAGAIN because it is non-blocking; a byte left behind
        // would end the next poll at once.
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
      }
    }
  }
}

}  // namespace gabbler::linesim
