// GBSETUP: the sysop's setup program.
#pragma once

#include <string>

namespace gabbler {

namespace platform {
class Clock;
class Files;
class Console;
class Environment;
}  // namespace platform

struct SetupPlatform {
  platform::Clock* clock = nullptr;
  platform::Files* files = nullptr;
  platform::Console* console = nullptr;
  platform::Environment* environment = nullptr;
};

// Runs the setup with its command line; gives the process exit status.
int runSetup(SetupPlatform& os, const std::string& commandTail);

}  // namespace gabbler
