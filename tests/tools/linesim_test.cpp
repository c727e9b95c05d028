// The line simulator the end-to-end tests and benchmarks put between door and caller.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.hpp"
#include "tests/support/pty_pair.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/linesim/linesim.hpp"

namespace gabbler {
namespace {

using linesim::EndKind;
using linesim::LineSimulator;
using linesim::Options;
using test::readCount;
using test::writeAll;
using Clock = std::chrono::steady_clock;

// An empty slavePath marks a socket end, so the simulator hands over a descriptor; a pty end is
// opened by its path like a serial port. O_NOCTTY keeps the pty from becoming the test process's
// controlling terminal. The caller closes what it gets.
int openEnd(LineSimulator& sim, int end) {
  if (sim.slavePath(end).empty()) return sim.takeSocket(end);
  return open(sim.slavePath(end).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Byte i is (7i + 3) mod 256. As 7 is odd, 256 bytes in a row hold each value once, control bytes
// included: the first three are 3, 10 and 17 (^C, line feed, XON), which a terminal not in raw
// mode would act on or change.
std::string pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(i * 7 + 3);
  return s;
}

struct Ends {
  EndKind a, b;
};

std::ostream& operator<<(std::ostream& out, const Ends& e) {
  return out << (e.b == EndKind::pty ? "pty to pty" : "pty to socket");
}

class LineSimEnds : public ::testing::TestWithParam<Ends> {};

TEST_P(LineSimEnds, RelaysBothWaysUnchanged) {
  LineSimulator sim(GetParam().a, GetParam().b, Options{});
  ASSERT_TRUE(sim.ok());
  int a = openEnd(sim, 0), b = openEnd(sim, 1);
  sim.start();
  std::string data = pattern(100000);
  writeAll(a, data);
  EXPECT_EQ(readCount(b, data.size()), data);
  writeAll(b, "reply");
  EXPECT_EQ(readCount(a, 5), "reply");
  linesim::Stats s = sim.stats();
  // Index 0 counts what was written at end 0, index 1 the reply coming back from end 1.
  EXPECT_EQ(s.bytes[0], data.size());
  EXPECT_EQ(s.bytes[1], 5u);
  sim.stop();
  close(a);
  close(b);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineSimEnds,
                         ::testing::Values(Ends{EndKind::pty, EndKind::pty},
                                           Ends{EndKind::pty, EndKind::socket}),
                         [](const auto& info) {
                           return info.param.b == EndKind::pty ? "PtyToPty" : "PtyToSocket";
                         });

TEST(LineSim, PacesBytesAtTheBitRateAndDelaysThem) {
  Options options;
  options.bitRate = 9600;  // 960 bytes a second
  options.delayMs = 200;
  LineSimulator sim(EndKind::pty, EndKind::pty, options);
  int a = openEnd(sim, 0), b = openEnd(sim, 1);
  sim.start();
  auto start = Clock::now();
  writeAll(a, std::string(480, 'p'));
  EXPECT_EQ(readCount(b, 480).size(), 480u);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // 480 bytes at 960 a second take 500 ms, and 200 ms of delay make 700; 80 ms of slack leaves
  // 620. There is no upper bound, because a busy machine may deliver late.
  EXPECT_GE(took.count(), 500 + 200 - 80) << "half a second on the wire plus the delay";
  close(a);
  close(b);
}

TEST(LineSim, CorruptsBytesAtTheGivenRate) {
  Options options;
  options.corruptionRate = 1.0;
  LineSimulator sim(EndKind::pty, EndKind::pty, options);
  int a = openEnd(sim, 0), b = openEnd(sim, 1);
  sim.start();
  std::string data = pattern(1000);
  writeAll(a, data);
  std::string got = readCount(b, data.size());
  // This one must stop the test on failure, since the loop below indexes got by data's length.
  ASSERT_EQ(got.size(), data.size());
  // XOR leaves the bits that differ, so a count of 1 means exactly one flipped bit in each byte.
  for (size_t i = 0; i < data.size(); ++i)
    EXPECT_EQ(__builtin_popcount(uint8_t(got[i] ^ data[i])), 1) << "byte " << i;
  EXPECT_EQ(sim.stats().corrupted[0], 1000u);
  close(a);
  close(b);
}

TEST(LineSim, DropCarrierHangsUpOneEnd) {
  LineSimulator sim(EndKind::pty, EndKind::socket, Options{});
  int a = openEnd(sim, 0), b = openEnd(sim, 1);
  sim.start();
  sim.dropCarrier(0);
  struct pollfd p {a, POLLIN, 0};
  // poll reports POLLHUP even though only POLLIN was asked for. The 10 seconds are a limit for a
  // hang-up that does not come, not a wait.
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  sim.dropCarrier(1);
  char c;
  struct pollfd q {b, POLLIN, 0};
  ASSERT_EQ(poll(&q, 1, 10000), 1);
  EXPECT_EQ(read(b, &c, 1), 0) << "end of file on the socket end";
  close(a);
  close(b);
}

TEST(LineSim, CommandRunsAProgramOnEachEnd) {
  test::TempDir dir;
  // The text is 13 characters long, so head ends by itself after the last one and does not depend
  // on an end of file from the line.
  auto result = test::runProgram(
      test::buildPath("gblinesim"),
      {"--rate", "115200", "--b", "socket", "--exec-a", "printf 'over the line'",
       "--exec-b", "head -c 13 > " + dir / "got"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(dir.read("got"), "over the line");
}

}  // namespace
}  // namespace gabbler
