// A door instance on fakes and a temporary program directory, for in-process tests.
#pragma once

#include "common/configuration.hpp"
#include "door/context.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/idle.hpp"
#include "platform/line.hpp"
#include "platform/posix_files.hpp"
#include "platform/shell.hpp"
#include "platform/speaker.hpp"
#include "platform/testing/fake_clock.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/fake_environment.hpp"
#include "platform/testing/fake_shell.hpp"
#include "platform/testing/no_idle.hpp"
#include "platform/testing/recording_speaker.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler::test {

struct DoorFixture {
  TempDir dir;  // the program directory (homeDir), also exchangeDir by default
  platform::FakeClock clock{platform::DateTime{2026, 3, 7, 21, 14, 9, 6}};
  platform::PosixFiles files;
  platform::FakeConsole console;
  platform::FakeEnvironment environment;
  platform::NoLine line;
  platform::NoIdle idle;
  platform::FakeShell shell;
  platform::RecordingSpeaker speaker;
  Door door;

  DoorFixture() {
    door.os = makeDoorPlatform(&clock, &files, &console, &line, &environment, &idle, &shell, &speaker);
    door.config = defaultConfiguration(dir.path());
    door.config.bbsName = "Test BBS";
    door.settings = settingsFromConfiguration(door.config);
    door.session.homeDir = dir.path();
    environment.values["GABBLER"] = dir.path();
    environment.values["GABBLER_SYSOP_CONSOLE"] = "1";
    door.session.sessionStartTick = door.session.lastActivityTick = clock.ticks();
    // The fake console stands for the sysop's own keyboard.
    door.session.sysopConsole = true;
  }
};

}  // namespace gabbler::test
