// The setup on fakes, a scripted sysop and a temporary program directory, for in-process
// tests of its pages and whole runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/configuration.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/posix_files.hpp"
#include "platform/testing/fake_clock.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/fake_environment.hpp"
#include "setup/setup.hpp"
#include "setup/setup_state.hpp"
#include "tests/support/scripted_keys.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler::test {

struct SetupFixture {
  TempDir dir;  // the program directory, also exchangeDir
  platform::FakeClock clock{platform::DateTime{2026, 3, 7, 21, 14, 9, 6}};
  platform::PosixFiles posixFiles;
  platform::Files* files = &posixFiles;
  platform::FakeConsole console;
  platform::FakeEnvironment environment;
  ScriptedKeys script{console};

  SetupFixture() { environment.values["GABBLER"] = dir.path(); }

  SetupPlatform platform() {
    return SetupPlatform{&clock, files, &console, &environment, &script, true};
  }

  // A setup in the middle of its run: the configuration loaded, the frame drawn.
  Setup pageSetup(const Configuration& config) {
    Setup s;
    s.os = platform();
    s.config = config;
    s.homeDir = dir.path();
    static const char* days[] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                 "Thursday ", "Friday   ", "Saturday "};
    for (size_t d = 0; d < 7; ++d) s.weekdayNames[d] = days[d];
    s.screen.frameDrawn = true;
    return s;
  }

  int run(const std::string& commandTail = "") {
    SetupPlatform os = platform();
    return runSetup(os, commandTail);
  }

  // The configuration as the setup reads it back.
  Configuration stored() {
    Configuration c;
    readConfigurationForSetup(posixFiles, dir.path(), c);
    return c;
  }
};

// A configured installation in `homeDir` (Maximus, "Test BBS", sysop "Sysop", then
// `change`), written as the setup writes it; gives the record as the setup will read it.
inline Configuration installConfiguration(
    const std::string& homeDir, const std::function<void(Configuration&)>& change = nullptr) {
  Configuration c = defaultConfiguration(homeDir);
  c.bbsType = 2;
  c.bbsName = "Test BBS";
  c.sysopName = "Sysop";
  if (change) change(c);
  platform::PosixFiles files;
  EXPECT_EQ(writeConfiguration(files, homeDir, c), 0);
  normaliseConfiguration(c);
  return c;
}

// The configuration in `homeDir` after a run: the setup reads it back and the door accepts
// the same.
inline Configuration storedAndAccepted(const std::string& homeDir) {
  platform::PosixFiles files;
  Configuration setup;
  Configuration door;
  std::string message;
  EXPECT_EQ(readConfigurationForSetup(files, homeDir, setup), SetupReadResult::ok);
  EXPECT_EQ(readConfigurationForDoor(files, homeDir, door, message), DoorReadResult::ok) << message;
  EXPECT_EQ(setup, door);
  return setup;
}

}  // namespace gabbler::test
