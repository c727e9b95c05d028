#include "setup/setup.hpp"

#include "platform/console.hpp"

namespace gabbler {

int runSetup(SetupPlatform& os, const std::string&) {
  os.console->printLine("GBSETUP is not built yet");
  return 1;
}

}  // namespace gabbler
