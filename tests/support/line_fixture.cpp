/*
 * Wires a door to a descriptor whose other end the test holds, so the peer calls act as the
 * caller. The FOSSIL modes hand the door an open descriptor; the internal mode leaves doorSide at
 * -1 and passes the terminal's path through the environment.
 */
#include "tests/support/line_fixture.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>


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
  // In the pty modes peer merely copies the number of the master that pty closes itself, so
  // closing it here would close it twice.
  if (mode == LineMode::fossilSocket && peer >= 0) close(peer);
}

void LineFixture::peerWrite(const std::string& bytes) { writeAll(peer, bytes); }

std::string LineFixture::peerRead(size_t count, int timeoutMs) {
  return readCount(peer, count, timeoutMs);
}

std::string LineFixture::peerReadAvailable(int quietMs) { return readUntilQuiet(peer, quietMs); }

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
