// Exchange files and door instances on them, for the chat exchange tests: the six files
// as the setup creates them, a door whose waits run on a fake clock, a Files wrapper
// that records and fails opens, and children started together on one directory.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/idle.hpp"
#include "platform/line.hpp"
#include "platform/posix_files.hpp"
#include "platform/testing/fake_clock.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"
#include "tests/support/live_channels.hpp"

namespace gabbler::test {

// Writes the six exchange files into `dir` for `chats` chats, `channels` channels and
// `slots` member slots per chat record, with the setup's initial contents.
void createExchangeFiles(const std::string& dir, int chats, int channels, int slots = 16);

// A member slot of a chat record as stored (44 bytes).
std::string memberSlot(const std::string& first, const std::string& last, int channel,
                       int screenHeight, int lineNumber);
// The 51-byte header of a chat record.
std::string chatHeader(char openFlag, char sysopRequest, char spyFlag, const std::string& start,
                       const std::string& subject);

// An idle step that moves the fake clock by one tick and then runs `hook`, so waits
// finish at once in tests.
class AdvancingIdle : public platform::Idle {
 public:
  explicit AdvancingIdle(platform::FakeClock& clock) : clock_(clock) {}
  void wait(int timeoutMs) override {
    lastTimeoutMs = timeoutMs;
    clock_.advanceTicks(1);
    if (hook) hook();
  }
  bool waitFor(int timeoutMs, const platform::WakeSources& sources) override {
    wakeFiles.clear();
    for (std::string_view file : sources.files)
      if (!file.empty()) wakeFiles.emplace_back(file);
    wait(timeoutMs);
    return std::exchange(directoryChanged, false);
  }
  void poke(std::string_view path) override { pokes.emplace_back(path); }
  std::function<void()> hook;
  std::vector<std::string> wakeFiles;  // the wake-up files of the last wait
  std::vector<std::string> pokes;      // every wake-up file poked
  int lastTimeoutMs = -1;        // of the last wait
  bool directoryChanged = false;  // the next wait reports a change of the exchange directory

 private:
  platform::FakeClock& clock_;
};

// An idle step for doors on the real clock: sleeps up to a few milliseconds.
class SleepIdle : public platform::Idle {
 public:
  void wait(int timeoutMs) override;
};

// PosixFiles that records every open and can fail the next opens of a file name.
class ScriptedFiles : public platform::PosixFiles {
 public:
  struct Open {
    std::string name;  // the file name without its directory
    platform::Access access;
    platform::Share share;
    unsigned flags;
  };
  std::vector<Open> opens;
  std::map<std::string, int> failOpens;  // name -> opens still to fail with failError
  int failError = platform::dosError::sharingViolation;

  int open(const std::string& path, platform::Access access, platform::Share share, unsigned flags,
           platform::Handle& handle) override;
};

// A door on real files in a temporary directory with exchange files for `chats` chats
// and `channels` channels; a remote ASCII caller (line output recorded) on line 3,
// 24 lines, named John Smith; waits run on the fake clock; the log is dir + "GABBLER.LOG".
struct ExchangeFixture : DoorFixture {
  ScriptedFiles scripted;
  AdvancingIdle advancing{clock};
  platform::RecordingLine recording;
  // The other doors a test seats hold their channels' liveness locks here.
  LiveChannels others{dir.path()};

  explicit ExchangeFixture(int chats = 3, int channels = 4);
  std::string log() const { return dir.read("GABBLER.LOG"); }
  // The bytes of an exchange file.
  std::string bytes(const std::string& name) const { return dir.read(name); }
  // Record k of CHATS.CHT (16 slots), and putting one there: a header and member slots,
  // blank-padded to 755 bytes.
  std::string chatRecord(int k) const {
    return bytes("CHATS.CHT").substr(size_t(k - 1) * 755, 755);
  }
  void putChat(int k, const std::string& header, const std::vector<std::string>& slots = {});
};

// Sets up `door` on the real clock and files for a child process working in `dir`.
struct ChildDoor {
  platform::PosixClock clock;
  platform::PosixFiles files;
  platform::FakeConsole console;
  platform::NoLine line;
  SleepIdle idle;
  Door door;
  ChildDoor(const std::string& dir, int chats, int channels, int lineNumber);
};

// Forks `count` children that start `body(i)` together (i = 0 .. count-1) and gives
// their exit codes (-1 for a child killed by a signal).
std::vector<int> runTogether(int count, const std::function<int(int)>& body);

}  // namespace gabbler::test
