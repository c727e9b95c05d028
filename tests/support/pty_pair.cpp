/*
 * Opens a pseudo terminal pair and moves bytes over plain descriptors, with poll bounding the
 * waits for data. readCount works against one deadline for the whole call, while readUntilQuiet
 * starts its wait anew after each chunk, so a steady sender keeps it reading. The limits of
 * readCount and waitUntil go through the caller's time scale; the quiet time does not.
 */
#include "tests/support/pty_pair.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include "tools/caller/time_scale.hpp"

namespace gabbler::test {

PtyPair::PtyPair(bool openSlave) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  // On failure slavePath_ stays empty and slave_ -1; a master already opened is still closed by
  // the destructor.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0)
    return;
  slavePath_ = name;
  if (openSlave) slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

PtyPair::~PtyPair() {
  closeSlave();
  closeMaster();
}

void PtyPair::closeMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyPair::closeSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    struct pollfd p {fd, POLLOUT, 0};
    if (poll(&p, 1, 10000) <= 0) return;
  }
}

std::string readCount(int fd, size_t count, int timeoutMs) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(caller::scaledMs(timeoutMs));
  while (got.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    struct pollfd p {fd, POLLIN, 0};
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buffer[4096];
    // Asking for no more than is missing leaves later bytes for the next call: for a count of
    // 5000, a full first read of 4096 is followed by a request for 904.
    size_t want = count - got.size() < sizeof buffer ? count - got.size() : sizeof buffer;
    ssize_t n = ::read(fd, buffer, want);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

std::string readUntilQuiet(int fd, int quietMs) {
  std::string got;
  while (true) {
    struct pollfd p {fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

bool waitUntil(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds * caller::timeScale());
  // The condition is tested before the clock, so even zero seconds gives it one try.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll(nullptr, 0, 1);
  }
  return true;
}

}  // namespace gabbler::test
