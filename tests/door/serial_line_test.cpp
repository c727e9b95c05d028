// The line operations against a real peer, in each mode: FOSSIL on a pseudo terminal and
// on a socket, internal on a pseudo terminal named by GABBLER_COM1.
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/ticks.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/serial/uart.hpp"
#include "tests/support/line_fixture.hpp"

namespace gabbler {
namespace {

using test::LineFixture;
using test::LineMode;

// Runs each test once per line mode. The constructor opens the door's port, so a test body starts
// with the line up; it then plays the caller through the peer calls of the fixture and the door
// through the line functions. Bytes may take a moment to cross, so several tests poll with
// waitUntil before they check.
class SerialLine : public ::testing::TestWithParam<LineMode> {
 protected:
  SerialLine() : f(GetParam()) { openComm(f.door); }

  // Bytes the door could read now without waiting (ring and kernel).
  size_t waitingInput() {
    Door& door = f.door;
    if (door.serial.uartActive) {
      serviceUart(door);
      // serviceUart may have moved some bytes into the ring while others still wait in the kernel,
      // so only the sum is the full count.
      return door.serial.rx.count + door.os.line->available();
    }
    return door.os.line->available();
  }

  LineFixture f;
};

std::string everyByte() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  return all;
}

TEST_P(SerialLine, SendsAndReceivesEveryByteUnchanged) {
  ASSERT_TRUE(f.door.serial.fossilActive || f.door.serial.uartActive);
  std::string all = everyByte();
  sendString(f.door, all);
  EXPECT_EQ(f.peerRead(all.size()), all);

  f.peerWrite(all);
  std::string got;
  // The bytes may arrive in pieces, so got keeps growing over repeated calls of the lambda until
  // all 256 are there.
  ASSERT_TRUE(test::waitUntil([&] {
    while (inputAvailable(f.door)) got += readChar(f.door);
    return got.size() >= all.size();
  }));
  EXPECT_EQ(got, all) << "raw 8-bit line: no CR/LF translation, XON/XOFF passed through";
  EXPECT_EQ(f.peerReadAvailable(50), "") << "nothing echoed";
  EXPECT_TRUE(carrierPresent(f.door));
}

TEST_P(SerialLine, ReadCharGivesEmptyWhenNothingWaits) {
  EXPECT_FALSE(inputAvailable(f.door));
  EXPECT_EQ(readChar(f.door), "");
}

TEST_P(SerialLine, ReadBlockStopsAtTheWantedCount) {
  f.peerWrite("0123456789");
  std::string block;
  readBlock(f.door, 4, block);
  EXPECT_EQ(block, "0123");
  readBlock(f.door, 6, block);
  EXPECT_EQ(block, "456789");
}

TEST_P(SerialLine, ReadBlockGivesUpAfter180Ticks) {
  f.peerWrite("abc");
  int32_t start = f.clock.ticks();
  // The old content shows that readBlock replaces the string and does not append to it.
  std::string block = "old";
  readBlock(f.door, 100, block);
  EXPECT_EQ(block, "abc");
  int32_t waited = tickDifference(start, f.clock.ticks());
  // The wait ends once more than 180 ticks have passed, hence 181 at the earliest, with two ticks
  // of slack.
  EXPECT_GE(waited, 181);
  EXPECT_LE(waited, 183);
}

TEST_P(SerialLine, ReadBlockEndsAtMidnight) {
  // Two seconds before midnight is about 36 ticks at 18.2 a second. Waiting the full 180 would
  // leave the clock near 144 after the roll-over, far above the limit of 5.
  f.clock.set({2026, 3, 7, 23, 59, 58, 6});
  std::string block;
  readBlock(f.door, 10, block);
  EXPECT_EQ(block, "");
  EXPECT_LT(f.clock.ticks(), 5) << "ended at the roll-over, not after 180 ticks";
}

TEST_P(SerialLine, CarrierGoesWhenThePeerHangsUp) {
  EXPECT_TRUE(carrierPresent(f.door));
  f.peerClose();
  EXPECT_TRUE(test::waitUntil([&] { return !carrierPresent(f.door); }));
  // Nothing waits on a dead line.
  int32_t start = f.clock.ticks();
  sendString(f.door, std::string(100000, 'x'));
  std::string block;
  readBlock(f.door, 10, block);
  // sendString must give up on its 100000 bytes and readBlock must not spend its 180 ticks: both
  // together get 2.
  EXPECT_LE(tickDifference(start, f.clock.ticks()), 2);
}

TEST_P(SerialLine, PurgeInputDiscardsWhatWaits) {
  f.peerWrite("junk");
  // All four bytes must be in before the purge; a late one would survive it and fail the next
  // check.
  ASSERT_TRUE(test::waitUntil([&] { return waitingInput() == 4; }));
  purgeInput(f.door);
  EXPECT_FALSE(inputAvailable(f.door));
  f.peerWrite("k");
  ASSERT_TRUE(test::waitUntil([&] { return inputAvailable(f.door); }));
  EXPECT_EQ(readChar(f.door), "k");
}

TEST_P(SerialLine, OutputIsNotPendingOnceThePeerHasItAll) {
  sendString(f.door, std::string(3000, 'o'));
  EXPECT_EQ(f.peerRead(3000).size(), 3000u);
  EXPECT_TRUE(test::waitUntil([&] { return !outputPending(f.door); }));
}

TEST_P(SerialLine, HangUpReturnsWithinFourSeconds) {
  f.peerWrite("typed ahead");
  ASSERT_TRUE(test::waitUntil([&] { return waitingInput() > 0; }));
  int32_t start = f.clock.ticks();
  hangUp(f.door);
  int32_t took = tickDifference(start, f.clock.ticks());
  // Four seconds are 4 x 18.2 = 72.8 ticks, so 73 whole ticks and one of slack.
  EXPECT_LE(took, 74);
  EXPECT_FALSE(inputAvailable(f.door)) << "purged";
  if (GetParam() == LineMode::internalPty) {
    // A pseudo terminal has no DTR: the "modem" keeps the carrier, hangUp waits it out.
    EXPECT_GE(took, 73);
    EXPECT_TRUE(carrierPresent(f.door));
  } else {
    // The connection is shut down: the call is over at once.
    EXPECT_LE(took, 3);
    EXPECT_FALSE(carrierPresent(f.door));
    // read returns 0 once the other end of a socket is shut down. On Linux the master of a closed
    // pseudo terminal gets an error instead, so only the socket mode is checked this way.
    if (GetParam() == LineMode::fossilSocket) {
      char c;
      EXPECT_EQ(read(f.peer, &c, 1), 0) << "the caller's side sees the connection end";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SerialLine,
                         ::testing::Values(LineMode::fossilPty, LineMode::fossilSocket,
                                           LineMode::internalPty),
                         [](const auto& info) {
                           switch (info.param) {
                             case LineMode::fossilPty: return "FossilPty";
                             case LineMode::fossilSocket: return "FossilSocket";
                             // Stands for internalPty. A further mode needs its own case, as test
                             // names must be unique.
                             default: return "InternalPty";
                           }
                         });

}  // namespace
}  // namespace gabbler
