// Helpers for the start-up, caller-data and exit tests: a usable installation in the
// fixture's program directory, and a door run that gives its errorlevel.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/configuration.hpp"
#include "door/session/startup.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler::test {

// Log lines of a file (CR LF ended), in order.
inline std::vector<std::string> logLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    lines.push_back(content.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The configuration the tests start from: logs into the program directory (never the
// current directory), a BBS name, a temp directory that exists.
inline Configuration testConfiguration(const std::string& home) {
  Configuration c = defaultConfiguration(home);
  c.bbsName = "Test BBS";
  c.logFile = home + "GB*N.LOG";
  c.bbsType = 9;
  return c;
}

// Writes the configuration, an exchange file and the temp directory.
inline void install(const TempDir& dir, const Configuration& c) {
  platform::PosixFiles files;
  writeConfiguration(files, dir.path(), c);
  dir.write("CHATS.CHT", std::string(100, '\0'));
  std::filesystem::create_directories(dir.path() + "TEMP");
}

// Runs the whole door in the fixture; gives its errorlevel. The sysop's ESC waits on the
// local keyboard: a local session leaves from the chat menu.
inline int runDoor(DoorFixture& f, const std::string& commandTail) {
  // Until the configuration names the log, fatal lines go to the fixture's directory.
  f.door.session.logFileName = f.dir / "EARLY.LOG";
  f.console.type("\x1b");
  try {
    startDoor(f.door, commandTail);
  } catch (const DoorExit& exit) {
    return exit.errorlevel;
  }
  return -1;
}

}  // namespace gabbler::test
