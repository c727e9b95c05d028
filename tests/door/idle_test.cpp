// The idle step: what it waits for and how long, and the POSIX wait that never spins.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "platform/idle.hpp"
#include "platform/testing/fake_clock.hpp"
#include "tests/support/line_fixture.hpp"

namespace gabbler {
namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// --- PosixIdle ---

TEST(PosixIdle, NeverWaitsLongerThanOneTick) {
  platform::PosixIdle idle;
  auto start = Clock::now();
  idle.wait(60000);
  EXPECT_LT(millisecondsSince(start), 1000);
}

// A loop that does not take a ready source (a hang-up wait does not read keys, a dead line
// stays ready) must still sleep: ten waits then last about ten ticks, not nothing.
TEST(PosixIdle, SourcesLeftReadyDoNotMakeItSpin) {
  test::PtyPair unread;
  unread.write("typed");
  test::PtyPair hungUp;
  hungUp.closeMaster();
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(write(keys[1], "k", 1), 1);

  struct Case {
    const char* name;
    platform::WakeSources sources;
  } cases[] = {
      {"unread line input", {unread.slave(), -1, -1, {}}},
      {"hung-up line", {hungUp.slave(), hungUp.slave(), -1, {}}},
      {"unread key", {-1, -1, keys[0], {}}},
  };
  platform::PosixIdle idle;
  for (const Case& c : cases) {
    auto start = Clock::now();
    for (int i = 0; i < 10; ++i) idle.waitFor(55, c.sources);
    EXPECT_GE(millisecondsSince(start), 400) << c.name;
  }
  close(keys[0]);
  close(keys[1]);
}

// A file written while the door was busy (after it last read the files, before its wait)
// ends the wait at once and is reported; the next wait sleeps again.
TEST(PosixIdle, ADirectoryChangeBeforeTheWaitEndsItOnce) {
  test::TempDir dir;
  platform::PosixIdle idle;
  platform::WakeSources sources;
  sources.directory = dir.path();
  idle.waitFor(0, sources);  // sets up the watch
  dir.write("CHATSTXT.CHT", "x");
  auto start = Clock::now();
  EXPECT_TRUE(idle.waitFor(55, sources));
  EXPECT_LT(millisecondsSince(start), 40);
  start = Clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(idle.waitFor(55, sources));
  EXPECT_GE(millisecondsSince(start), 400);
}

// A writer makes something new every few milliseconds; every wait must end on it instead
// of sleeping to the end of its tick (40 waits would take over 2 seconds).
TEST(PosixIdle, WakesOnNewLineInputAndDirectoryChanges) {
  test::TempDir dir;
  test::PtyPair pty;
  struct termios raw {};
  tcgetattr(pty.slave(), &raw);
  cfmakeraw(&raw);
  tcsetattr(pty.slave(), TCSANOW, &raw);
  fcntl(pty.slave(), F_SETFL, O_NONBLOCK);
  for (bool directory : {false, true}) {
    std::atomic<bool> done{false};
    std::thread writer([&] {
      while (!done) {
        if (directory) dir.write("CHATSTXT.CHT", "x");
        else pty.write("x");
        poll(nullptr, 0, 3);
      }
    });
    platform::PosixIdle idle;
    platform::WakeSources sources;
    if (directory) sources.directory = dir.path();
    else sources.lineInput = pty.slave();
    idle.waitFor(0, sources);  // sets up the watch
    auto start = Clock::now();
    for (int i = 0; i < 40; ++i) {
      idle.waitFor(55, sources);
      char buffer[256];
      if (!directory) while (read(pty.slave(), buffer, sizeof buffer) > 0) {
        }
    }
    long long took = millisecondsSince(start);
    done = true;
    writer.join();
    EXPECT_LT(took, 1500) << (directory ? "directory" : "line");
  }
}

// --- the door's idle step ---

struct StubClock : platform::FakeClock {
  StubClock() : FakeClock({2026, 3, 7, 12, 0, 0, 6}) {}
  int toNextTick = 40;
  int millisecondsToNextTick() override { return toNextTick; }
};

struct RecordingIdle : platform::Idle {
  explicit RecordingIdle(platform::FakeClock& c) : clock(c) {}
  void wait(int timeoutMs) override { waitFor(timeoutMs, {}); }
  bool waitFor(int timeoutMs, const platform::WakeSources& sources) override {
    timeouts.push_back(timeoutMs);
    last = sources;
    directory = std::string(sources.directory);
    if (sources.lineOutput >= 0) ++outputWatched;
    clock.advanceTicks(1);
    return false;
  }
  platform::FakeClock& clock;
  std::vector<int> timeouts;
  platform::WakeSources last;
  std::string directory;
  int outputWatched = 0;
};

struct IdleStep : ::testing::Test {
  IdleStep() {
    f.door.os.clock = &clock;
    f.door.os.idle = &recorder;
    f.door.config.exchangeDir = f.dir.path();
  }
  test::LineFixture f{test::LineMode::fossilSocket};
  StubClock clock;
  RecordingIdle recorder{clock};
};

TEST_F(IdleStep, WaitsForTheLineTheKeyboardAndTheExchangeDirUntilTheNextTick) {
  openComm(f.door);
  idle(f.door);
  ASSERT_EQ(recorder.timeouts, std::vector<int>{40});
  EXPECT_EQ(recorder.last.lineInput, f.doorSide);
  EXPECT_EQ(recorder.last.lineOutput, -1) << "nothing to send";
  EXPECT_EQ(recorder.directory, f.dir.path());
  clock.toNextTick = 500;
  idle(f.door);
  EXPECT_EQ(recorder.timeouts.back(), 55) << "never more than one tick";
}

TEST_F(IdleStep, LocalModeHasNoLineToWatch) {
  f.door.session.localMode = true;
  openComm(f.door);
  idle(f.door);
  EXPECT_EQ(recorder.last.lineInput, -1);
}

TEST_F(IdleStep, AStalledSendAlsoWakesForRoomOnTheLine) {
  openComm(f.door);
  sendString(f.door, std::string(4 << 20, 's'));
  EXPECT_GT(recorder.outputWatched, 170);
  EXPECT_EQ(recorder.last.lineOutput, f.doorSide);
}

TEST_F(IdleStep, ASlowDownloadWaitsAtMostAMillisecond) {
  struct Case {
    bool downloading;
    int32_t speed;
    int timeout;
  } cases[] = {{true, 2400, 1}, {true, 4800, 40}, {false, 2400, 40}};
  openComm(f.door);
  for (const Case& c : cases) {
    f.door.transfer.downloading = c.downloading;
    f.door.session.commSpeed = c.speed;
    idle(f.door);
    EXPECT_EQ(recorder.timeouts.back(), c.timeout) << c.downloading << " " << c.speed;
  }
}

}  // namespace
}  // namespace gabbler
