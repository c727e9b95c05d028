// Carrier loss from signals: SIGHUP and SIGTERM end the call through the carrier test,
// SIGPIPE never kills the door. Each case runs in a child process of its own, which
// reports through its exit code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include <gtest/gtest.h>

#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "platform/signals.hpp"
#include "tests/support/line_fixture.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

using test::LineFixture;
using test::LineMode;

struct SignalCase {
  int signal;
  bool local;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) {
  return out << (c.signal == SIGHUP ? "SIGHUP" : "SIGTERM") << (c.local ? ", local" : ", remote");
}

class LineSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LineSignals, EndTheCallInsteadOfTheProcess) {
  SignalCase c = GetParam();
  int code = test::runInChild([&] {
    platform::installLineSignals();
    LineFixture f(LineMode::fossilPty);
    f.door.session.localMode = c.local;
    openComm(f.door);
    if (!carrierPresent(f.door)) return 2;
    raise(c.signal);
    if (carrierPresent(f.door)) return 3;
    return platform::lineSignalReceived() ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(HupAndTerm, LineSignals,
                         ::testing::Values(SignalCase{SIGHUP, false}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGTERM, false},
                                           SignalCase{SIGTERM, true}),
                         [](const auto& info) {
                           return std::string(info.param.signal == SIGHUP ? "Hup" : "Term") +
                                  (info.param.local ? "Local" : "Remote");
                         });

// The BBS's side of a pseudo terminal closes: the kernel hangs up the door's controlling
// terminal and sends SIGHUP. The door must see its carrier go and live on to leave.
TEST(LineSignals, KernelHangUpOfTheControllingTerminal) {
  test::PtyPair pty(false);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(pty.master());  // only the parent holds the BBS's side
    setsid();
    int fd = open(pty.slavePath().c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(10);
    platform::installLineSignals();
    int code = 0;
    {
      LineFixture f(LineMode::fossilPty);
      f.door.serial.connectionInput = fd;
      f.door.serial.connectionOutput = fd;
      openComm(f.door);
      char c = 0;
      if (write(ready[1], &c, 1) != 1) _exit(11);
      int waits = 0;
      while (carrierPresent(f.door) && waits < 20000) {
        idle(f.door);
        ++waits;
      }
      if (carrierPresent(f.door)) code = 12;
      else if (!platform::lineSignalReceived()) code = 13;
    }
    _exit(code);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  pty.closeMaster();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A connection on a pipe pair (as some BBS packages hand it over): works both ways, and a
// reader that went away means the carrier is gone, not a SIGPIPE death.
TEST(LineSignals, PipePairWorksAndAClosedReaderIsCarrierLoss) {
  int code = test::runInChild([] {
    platform::installLineSignals();
    int toDoor[2], fromDoor[2];
    if (pipe(toDoor) != 0 || pipe(fromDoor) != 0) return 2;
    LineFixture f(LineMode::fossilPty);
    f.door.serial.connectionInput = toDoor[0];
    f.door.serial.connectionOutput = fromDoor[1];
    openComm(f.door);
    if (!f.door.serial.fossilActive) return 3;
    sendString(f.door, "out");
    char buffer[8] = {};
    if (read(fromDoor[0], buffer, 3) != 3 || std::string(buffer, 3) != "out") return 4;
    if (write(toDoor[1], "in", 2) != 2) return 5;
    std::string block;
    readBlock(f.door, 2, block);
    if (block != "in") return 6;
    close(fromDoor[0]);
    sendString(f.door, "nobody reads this");
    return carrierPresent(f.door) ? 7 : 0;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace gabbler
