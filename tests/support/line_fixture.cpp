#include "tests/support/line_fixture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>


namespace gabbler::test {

LineFixture::LineFixture(LineMode m) : mode(m) {
  door.os.idle = &ticking;
  door.session.localMode = false;
  door.session.commPort = 1;
  door.session.commPortText = "1";
  door.session.commSpeed = 38400;
  door.session.speedText = "38400";
  if (mode == LineMode::fossilSocket) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    peer = sv[0];
    doorSide = sv[1];
  } else {
    peer = pty.master();
    if (mode == LineMode::fossilPty) doorSide = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    else environment.values["GABBLER_COM1"] = pty.slavePath();
  }
  door.serial.connectionInput = doorSide;
  door.serial.connectionOutput = doorSide;
}

LineFixture::~LineFixture() {
  door.serial.ownedLine.reset();
  if (doorSide >= 0) close(doorSide);
  if (mode == LineMode::fossilSocket && peer >= 0) close(peer);
}

void LineFixture::peerWrite(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(peer, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    struct pollfd p {peer, POLLOUT, 0};
    if (poll(&p, 1, 10000) <= 0) return;
  }
}

std::string LineFixture::peerRead(size_t count, int timeoutMs) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    struct pollfd p {peer, POLLIN, 0};
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buffer[4096];
    size_t want = count - got.size() < sizeof buffer ? count - got.size() : sizeof buffer;
    ssize_t n = ::read(peer, buffer, want);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

std::string LineFixture::peerReadAvailable(int quietMs) {
  std::string got;
  while (true) {
    struct pollfd p {peer, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

void LineFixture::peerClose() {
  if (mode == LineMode::fossilSocket) {
    close(peer);
    peer = -1;
  } else {
    pty.closeMaster();
    peer = -1;
  }
}

}  // namespace gabbler::test
