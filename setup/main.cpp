// GBSETUP: edits GABBLER.DAT and creates the exchange files.
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/local_console.hpp"
#include "platform/posix_files.hpp"
#include "setup/setup.hpp"

int main(int argc, char** argv) {
  using namespace gabbler;
  const SetupCommandLine commandLine =
      parseSetupArguments(std::vector<std::string>(argv + 1, argv + argc));
  // "/R", "/?" and the text modes print plain lines even on a terminal, so that their
  // output stays in the terminal's scrollback and can be piped; the menus and the viewer
  // take the terminal.
  const SetupMode mode = commandLine.mode();
  platform::LocalConsoleOptions options;
  options.echoWhenHeadless = true;
  options.plainWhenOutputRedirected = true;
  options.rows = 25;
  options.interruptKey = true;
  options.leaveScreenBehind = true;
  std::unique_ptr<platform::Console> console =
      mode == SetupMode::menu || mode == SetupMode::statistics
          ? platform::openLocalConsole(options)
          : std::make_unique<platform::HeadlessConsole>(true);
  platform::PosixClock clock;
  platform::PosixFiles files;
  platform::PosixEnvironment environment;
  platform::ConsoleIdle idle(*console);
  SetupPlatform os{&clock, &files, console.get(), &environment, &idle,
                   console->pollDescriptor() >= 0};
  return runSetup(os, commandLine);
}
