// GABBLER: one door instance for one caller on one line.
#include <string>

#include "door/context.hpp"
#include "door/session/startup.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/idle.hpp"
#include "platform/line.hpp"
#include "platform/posix_files.hpp"
#include "platform/shell.hpp"
#include "platform/signals.hpp"
#include "platform/speaker.hpp"

int main(int argc, char** argv) {
  using namespace gabbler;
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  platform::installLineSignals();
  platform::PosixClock clock;
  platform::PosixFiles files;
  platform::HeadlessConsole console(false);
  platform::PosixEnvironment environment;
  platform::NoLine line;
  platform::PosixIdle idle;
  platform::FakeShell shell;
  platform::SilentSpeaker speaker;

  Door door;
  door.os = DoorPlatform{&clock, &files, &console, &line, &environment, &idle, &shell, &speaker};
  try {
    startDoor(door, tail);
  } catch (const DoorExit& exit) {
    return exit.errorlevel;
  }
}
