// What the fuzz targets share: a door on real files in a temporary program directory
// (made once per process, removed at its end), fakes for everything else, and an idle
// step that moves the fake clock, so that retry pauses end at once.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/configuration.hpp"
#include "door/context.hpp"
#include "platform/idle.hpp"
#include "platform/line.hpp"
#include "platform/posix_files.hpp"
#include "platform/testing/fake_clock.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/fake_environment.hpp"
#include "platform/testing/fake_shell.hpp"
#include "platform/testing/recording_speaker.hpp"

namespace gabbler::fuzz {

inline const std::string& home() {
  static const std::string dir = [] {
    char name[] = "/tmp/gabbler-fuzz-XXXXXX";
    const std::string made = mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
    static struct Cleanup {
      std::string dir;
      ~Cleanup() {
        std::error_code ignored;
        if (dir != "/tmp/") std::filesystem::remove_all(dir, ignored);
      }
    } cleanup{made};
    return made;
  }();
  return dir;
}

class ClockIdle : public platform::Idle {
 public:
  explicit ClockIdle(platform::FakeClock& clock) : clock_(clock) {}
  void wait(int) override { clock_.advanceTicks(1); }
  bool waitFor(int timeoutMs, const platform::WakeSources&) override {
    wait(timeoutMs);
    return false;
  }

 private:
  platform::FakeClock& clock_;
};

// A fresh door for one input: nothing a fatal error left (the way out runs once per
// door) carries over to the next.
struct FuzzDoor {
  platform::FakeClock clock{platform::DateTime{2026, 3, 7, 21, 14, 9, 6}};
  platform::PosixFiles files;
  platform::FakeConsole console;
  platform::FakeEnvironment environment;
  platform::NoLine line;
  ClockIdle idle{clock};
  platform::FakeShell shell;
  platform::RecordingSpeaker speaker;
  Door door;

  FuzzDoor() {
    door.os = makeDoorPlatform(&clock, &files, &console, &line, &environment, &idle, &shell, &speaker);
    door.config = defaultConfiguration(home());
    door.settings = settingsFromConfiguration(door.config);
    door.session.homeDir = home();
    door.session.logFileName = home() + "FUZZ.LOG";
    files.remove(door.session.logFileName);  // the log would grow run after run
    door.session.sessionStartTick = door.session.lastActivityTick = clock.ticks();
  }

  // Writes `bytes` as the file `name` of the program directory.
  void put(const std::string& name, std::string_view bytes) {
    platform::Handle h = platform::noHandle;
    files.remove(home() + name);
    if (files.open(home() + name, platform::Access::write, platform::Share::denyNone,
                   platform::createFile | platform::truncateFile, h) != 0)
      return;
    files.write(h, 0, bytes.data(), bytes.size());
    files.close(h);
  }

  // Runs a step that may end the door (bad input is allowed to, crashing is not).
  template <typename Step>
  void survive(Step step) {
    try {
      step();
    } catch (const DoorExit&) {
    }
  }
};

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace gabbler::fuzz
