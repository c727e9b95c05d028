// GBSETUP: edits GABBLER.DAT and creates the exchange files.
#include <string>

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/posix_files.hpp"
#include "setup/setup.hpp"

int main(int argc, char** argv) {
  using namespace gabbler;
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  platform::PosixClock clock;
  platform::PosixFiles files;
  platform::HeadlessConsole console(true);
  platform::PosixEnvironment environment;
  SetupPlatform os{&clock, &files, &console, &environment};
  return runSetup(os, tail);
}
