// What differs between the line's modes: opening, flow control, closing, the internal
// rings, the fatal messages, local mode.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/serial/uart.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/line_fixture.hpp"

namespace gabbler {
namespace {

using test::LineFixture;
using test::LineMode;

const std::string bullet = "\xFE ";

// Descriptors open on one terminal share its settings, so a test can read through its own
// descriptor what the door has set through another.
struct termios settingsOf(int fd) {
  struct termios t {};
  tcgetattr(fd, &t);
  return t;
}

bool sameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

// Either way the line is raw 8-bit with no software flow control; the internal device also
// has its modem lines left to the door (CLOCAL).
TEST(LineModes, EachModeOpensItsLineRaw) {
  struct Case {
    LineMode mode;
    bool internal;
    const char* shown;
  } cases[] = {
      {LineMode::fossilPty, false, "Fossil detected and used for serial communications"},
      {LineMode::internalPty, true, "Fossil not detected, using internal serial routines"},
  };
  for (const Case& c : cases) {
    LineFixture f(c.mode);
    openComm(f.door);
    EXPECT_EQ(f.door.serial.fossilActive, !c.internal);
    EXPECT_EQ(f.door.serial.uartActive, c.internal);
    EXPECT_EQ(f.console.lines, std::vector<std::string>{bullet + c.shown});
    int probe = open(f.pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    struct termios t = settingsOf(probe);
    close(probe);
    // The masks pass only when all their flags are clear. ICANON would hold input back until a
    // line end, ECHO would send it back, and ISIG would turn keys such as Ctrl-C into signals.
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG)) << c.mode;
    EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | IXOFF)) << c.mode;
    EXPECT_FALSE(t.c_oflag & OPOST) << c.mode;
    EXPECT_EQ(bool(t.c_cflag & CLOCAL), c.internal) << c.mode;
  }
}

// --- FOSSIL mode ---

struct FlowCase {
  bool sendXon, receiveXon, ctsRts;
  const char* shown;  // nullptr: no line
};

// GoogleTest prints the parameter with this when a case fails. The nullptr case needs words of its
// own, because streaming a null char pointer is undefined.
std::ostream& operator<<(std::ostream& out, const FlowCase& c) {
  return out << (c.shown ? c.shown : "no words");
}

class FossilFlowControl : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FossilFlowControl, WordsSetTheTerminalsFlowControl) {
  const FlowCase& c = GetParam();
  LineFixture f(LineMode::fossilPty);
  // CRTSCTS is switched on before openComm so that both outcomes can be seen: with no words it has
  // to survive, and with words that leave out CTS/RTS, such as "Receive XON" alone, it has to be
  // cleared.
  struct termios found = settingsOf(f.doorSide);
  found.c_cflag |= CRTSCTS;  // the BBS's own hardware handshake
  tcsetattr(f.doorSide, TCSANOW, &found);
  f.door.session.sendXon = c.sendXon;
  f.door.session.receiveXon = c.receiveXon;
  f.door.session.ctsRts = c.ctsRts;
  openComm(f.door);
  struct termios t = settingsOf(f.doorSide);
  if (!c.shown) {
    EXPECT_EQ(f.console.lines.size(), 1u);
    EXPECT_TRUE(t.c_cflag & CRTSCTS) << "without words the line's own setting stays";
    return;
  }
  ASSERT_EQ(f.console.lines.size(), 2u);
  EXPECT_EQ(f.console.lines[1], bullet + "Forced Fossil to use :" + c.shown);
  // The names cross over. IXOFF makes the terminal send XON and XOFF to hold back the other side,
  // which is sendXon; IXON makes it obey the ones it receives, which is receiveXon.
  EXPECT_EQ(bool(t.c_iflag & IXOFF), c.sendXon);
  EXPECT_EQ(bool(t.c_iflag & IXON), c.receiveXon);
  EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.ctsRts);
}

INSTANTIATE_TEST_SUITE_P(
    Words, FossilFlowControl,
    ::testing::Values(FlowCase{false, false, false, nullptr},
                      FlowCase{true, true, true, "  Send XON    Receive XON    CTS/RTS  "},
                      FlowCase{false, true, false, "  Receive XON  "},
                      FlowCase{true, false, false, "  Send XON  "}),
    [](const auto& info) {
      // A parameter name must be unique, not empty and made of letters and digits, so the set
      // flags are joined: all three give "SxonRxonCts", and no flag at all gives "None".
      const FlowCase& c = info.param;
      std::string name = std::string(c.sendXon ? "Sxon" : "") + (c.receiveXon ? "Rxon" : "") +
                         (c.ctsRts ? "Cts" : "");
      return name.empty() ? std::string("None") : name;
    });

TEST(FossilMode, ReleasedGivesBackTheSettingsItFound) {
  LineFixture f(LineMode::fossilPty);
  struct termios found = settingsOf(f.doorSide);
  int flags = fcntl(f.doorSide, F_GETFL);
  openComm(f.door);
  closeComm(f.door);
  EXPECT_EQ(f.console.lines.back(), bullet + "Fossil released");
  EXPECT_TRUE(sameSettings(settingsOf(f.doorSide), found));
  // Status flags belong to the open file description, so a program that shares it with the door
  // would find its own reads failing with EAGAIN if the line stayed non-blocking.
  EXPECT_EQ(fcntl(f.doorSide, F_GETFL), flags) << "blocking again for the BBS";
  EXPECT_FALSE(f.door.serial.fossilActive);
}

TEST(FossilMode, LeftHotKeepsTheDoorsSettings) {
  LineFixture f(LineMode::fossilPty);
  int flags = fcntl(f.doorSide, F_GETFL);
  // Separates the two things closeComm otherwise gives back: the terminal settings now stay as the
  // door made them, while the descriptor flags still return to what was found.
  f.door.session.leaveFossilHot = true;
  openComm(f.door);
  closeComm(f.door);
  EXPECT_EQ(f.console.lines.back(), bullet + "Fossil left Hot");
  EXPECT_FALSE(settingsOf(f.doorSide).c_lflag & ICANON) << "still raw";
  EXPECT_EQ(fcntl(f.doorSide, F_GETFL), flags) << "but blocking again for the BBS";
}

TEST(FossilMode, SocketOutputIsPendingUntilThePeerReadsIt) {
  LineFixture f(LineMode::fossilSocket);
  openComm(f.door);
  sendString(f.door, std::string(1000, 'p'));
  // The kernel can take 1000 bytes at once, so pending has to cover what the peer has not read
  // yet, not just what is still unsent.
  EXPECT_TRUE(outputPending(f.door));
  EXPECT_EQ(f.peerRead(1000).size(), 1000u);
  EXPECT_TRUE(test::waitUntil([&] { return !outputPending(f.door); }));
}

TEST(FossilMode, SendGivesUpWhenThePeerStopsReading) {
  LineFixture f(LineMode::fossilSocket);
  openComm(f.door);
  int32_t start = f.clock.ticks();
  sendString(f.door, std::string(4 << 20, 's'));  // far more than the socket holds
  // The limit is 180 ticks, so 181 is the first count past it. Two more are allowed on this real
  // socket, while the scripted line in GivesUpAfter180TicksOnAStalledLine must end on 181 exactly.
  EXPECT_GE(f.clock.ticks() - start, 181);
  EXPECT_LE(f.clock.ticks() - start, 183);
  EXPECT_TRUE(carrierPresent(f.door));
}

TEST(FossilMode, WithoutAConnectionThePortMustBeMapped) {
  int devNull = open("/dev/null", O_RDWR);
  for (int port : {1, 5}) {
    LineFixture f(LineMode::fossilPty);
    // /dev/null opens without trouble but is no terminal, socket or pipe, so no Fossil is detected
    // and openComm falls back on the internal routines, which then fail on the port.
    f.door.serial.connectionInput = devNull;
    f.door.serial.connectionOutput = devNull;
    f.door.session.commPort = int16_t(port);
    f.door.session.commPortText = std::to_string(port);
    EXPECT_THROW(openComm(f.door), DoorExit);
    const std::string fatal = port == 1 ? "! Invalid Comport (COM1) specified"
                                        : "! Internal serials can use only standard COM1-4";
    // The fatal stop leaves through exitDoor, which still counts the session.
    EXPECT_EQ(f.console.lines,
              (std::vector<std::string>{bullet + "Fossil not detected, using internal serial routines",
                                        fatal, bullet + "Updating Statistics"}));
  }
  close(devNull);
}

// --- internal mode ---

TEST(InternalMode, GivesTheDeviceSettingsBackSilently) {
  LineFixture f(LineMode::internalPty);
  openComm(f.door);
  int probe = open(f.pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  EXPECT_FALSE(settingsOf(probe).c_lflag & ICANON);
  closeComm(f.door);
  EXPECT_TRUE(settingsOf(probe).c_lflag & ICANON);
  EXPECT_EQ(f.console.lines.size(), 1u) << "no message at close";
  EXPECT_FALSE(f.door.serial.uartActive);
  close(probe);
}

TEST(InternalMode, TheReceiveRingHolds1024AndLeavesTheRestInTheKernel) {
  LineFixture f(LineMode::internalPty);
  openComm(f.door);
  std::string sent;
  for (int i = 0; i < 1500; ++i) sent += char('a' + i % 26);
  f.peerWrite(sent);
  // serviceUart moves bytes from the line into the ring, so it has to run on each try. Both
  // conditions must hold together: the ring is full with 1024 bytes while the other 476 of the
  // 1500 wait in the kernel.
  ASSERT_TRUE(test::waitUntil([&] {
    serviceUart(f.door);
    return f.door.serial.rx.count == uartRingSize && f.door.os.line->available() > 0;
  }));
  std::string got;
  // Nothing calls serviceUart directly here, so inputAvailable and readChar have to fetch the rest
  // from the kernel as the ring empties. The >= also ends the wait on surplus bytes, which the
  // comparison then shows.
  ASSERT_TRUE(test::waitUntil([&] {
    while (inputAvailable(f.door)) got += readChar(f.door);
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent) << "nothing dropped, nothing reordered";
}

TEST(InternalMode, OutputWaitsInTheRingWhileTheKernelIsFull) {
  LineFixture f(LineMode::internalPty);
  openComm(f.door);
  sendString(f.door, std::string(40000, 'r'));
  EXPECT_GT(f.door.serial.tx.count, 0u);
  EXPECT_TRUE(outputPending(f.door));
  purgeOutput(f.door);
  EXPECT_EQ(f.door.serial.tx.count, 0u);
  f.peerReadAvailable(50);
  EXPECT_TRUE(test::waitUntil([&] { return !outputPending(f.door); }));
}

TEST(InternalMode, CloseLetsTheRingEmptyFirst) {
  LineFixture f(LineMode::internalPty);
  openComm(f.door);
  // Send while the caller does not read, until the kernel is full and text stays in the ring.
  size_t total = 0;
  // The loop stops at the first text left in the ring, so total is what the caller must receive.
  // The bound of 1000000 ends it if the ring never keeps anything, and the assertion then fails.
  while (f.door.serial.tx.count == 0 && total < 1000000) {
    sendString(f.door, std::string(500, 'g'));
    total += 500;
  }
  ASSERT_GT(f.door.serial.tx.count, 0u);
  std::string got;
  // The caller has to read while closeComm runs, because the ring can only empty into room that
  // reading makes in the kernel. The join comes before got is used, since the thread writes it.
  std::thread caller([&] { got = f.peerRead(total); });
  closeComm(f.door);
  caller.join();
  EXPECT_EQ(got.size(), total) << "the goodbye is not cut off";
}

TEST(InternalMode, InstallResults) {
  test::TempDir dir;
  dir.write("plain", "not a device");
  struct Case {
    int port;
    std::string device;  // "" = not mapped
    int result;
  } cases[] = {
      {1, "", uartResult::invalidPort},
      {1, dir / "missing", uartResult::invalidPort},
      {1, dir / "plain", uartResult::invalidPort},
      {9, "/dev/null", uartResult::invalidPort},
      {0, "/dev/null", uartResult::invalidPort},
  };
  // The cases reach the same result by different ways: no mapping, a path that does not exist, a
  // regular file, and the port numbers 9 and 0, which are refused although they are mapped.
  for (const Case& c : cases) {
    LineFixture f(LineMode::fossilPty);
    if (!c.device.empty())
      f.environment.values["GABBLER_COM" + std::to_string(c.port)] = c.device;
    else
      f.environment.values.erase("GABBLER_COM1");
    EXPECT_EQ(installUart(f.door, c.port, 1024, 1024), c.result) << c.port << " " << c.device;
  }
  LineFixture twice(LineMode::internalPty);
  EXPECT_EQ(installUart(twice.door, 1, 1024, 1024), uartResult::installed);
  EXPECT_EQ(installUart(twice.door, 1, 1024, 1024), uartResult::alreadyInstalled);
}

TEST(InternalMode, FatalMessages) {
  LineFixture f(LineMode::internalPty);
  f.door.session.commPortText = "1";
  f.door.session.commPort = 1;
  EXPECT_EQ(uartFailureText(f.door, uartResult::alreadyInstalled),
            "Comport Handler already installed");
  EXPECT_EQ(uartFailureText(f.door, uartResult::invalidPort), "Invalid Comport (COM1) specified");
  EXPECT_EQ(uartFailureText(f.door, uartResult::noMemory), "Not enough memory for serial buffers");
  EXPECT_EQ(uartFailureText(f.door, uartResult::noAccess), "Unable to access COM1");

  f.environment.values["GABBLER_COM1"] = "/nonexistent/ttyS0";
  try {
    openComm(f.door);
    FAIL() << "the door must not run without its line";
  } catch (const DoorExit& exit) {
    EXPECT_EQ(exit.errorlevel, 99);
  }
}

TEST(InternalMode, PortsFiveToEightWorkWhenMapped) {
  LineFixture f(LineMode::internalPty);
  // The device is moved, not copied: with COM1 erased, the door can only have opened it through
  // the COM5 mapping.
  f.environment.values["GABBLER_COM5"] = f.environment.values["GABBLER_COM1"];
  f.environment.values.erase("GABBLER_COM1");
  f.door.session.commPort = 5;
  f.door.session.commPortText = "5";
  openComm(f.door);
  EXPECT_TRUE(f.door.serial.uartActive);
}

// --- local mode ---

TEST(LocalMode, NoLineNothingSentCarrierAlwaysThere) {
  LineFixture f(LineMode::fossilPty);
  platform::RecordingLine line;
  // A byte is waiting on the line, so the false from inputAvailable and the empty readChar below
  // show that local mode does not look at it.
  line.input = "x";
  f.door.os.line = &line;
  f.door.session.localMode = true;
  openComm(f.door);
  EXPECT_TRUE(f.console.lines.empty());
  EXPECT_FALSE(f.door.serial.fossilActive || f.door.serial.uartActive);
  EXPECT_TRUE(carrierPresent(f.door));
  EXPECT_FALSE(inputAvailable(f.door));
  EXPECT_EQ(readChar(f.door), "");
  EXPECT_FALSE(outputPending(f.door));
  sendString(f.door, "hello");
  sendLine(f.door, "hello");
  std::string block = "stale";
  readBlock(f.door, 10, block);
  EXPECT_EQ(block, "");
  hangUp(f.door);
  EXPECT_EQ(line.sent, "");
  EXPECT_TRUE(line.dtr);
  EXPECT_EQ(f.ticking.waits, 0) << "nothing waited";
  closeComm(f.door);
  EXPECT_TRUE(f.console.lines.empty());
}

// --- tick limits on a stalled line ---

TEST(SendString, GivesUpAfter180TicksOnAStalledLine) {
  LineFixture f(LineMode::fossilPty);
  platform::RecordingLine line;
  // The line takes no byte in any pass, so only the tick limit can end the send.
  line.accept = 0;
  f.door.os.line = &line;
  int32_t start = f.clock.ticks();
  sendString(f.door, "stuck");
  EXPECT_EQ(f.clock.ticks() - start, 181);
}

TEST(SendString, EndsAtMidnight) {
  LineFixture f(LineMode::fossilPty);
  platform::RecordingLine line;
  line.accept = 1;  // one byte a pass
  f.door.os.line = &line;
  // The tick count starts again near zero at midnight. Time measured from a start just before it
  // would turn negative and not pass the limit, so the send has to end at the wrap, with fewer
  // than 40 of the 1000 bytes gone.
  f.clock.set({2026, 3, 7, 23, 59, 59, 6});
  sendString(f.door, std::string(1000, 'm'));
  EXPECT_LT(f.clock.ticks(), 3);
  EXPECT_LT(line.sent.size(), 40u);
}

TEST(SendString, DropsTheRestWhenTheCarrierGoes) {
  LineFixture f(LineMode::fossilPty);
  platform::RecordingLine line;
  // One write comes before the carrier counts: the first pass sends "ab", then the missing carrier
  // is noticed and "cdef" is dropped without a single wait.
  line.accept = 2;
  line.carrierOn = false;
  f.door.os.line = &line;
  sendString(f.door, "abcdef");
  EXPECT_EQ(line.sent, "ab");
  EXPECT_EQ(f.ticking.waits, 0);
}

TEST(SendString, SendLineAddsCrLf) {
  LineFixture f(LineMode::fossilPty);
  platform::RecordingLine line;
  f.door.os.line = &line;
  sendLine(f.door, "hi");
  EXPECT_EQ(line.sent, "hi\r\n");
}

}  // namespace
}  // namespace gabbler
