// GABBLER: one door instance for one caller on one line.
#include <unistd.h>

#include <exception>
#include <string>

#include "door/context.hpp"
#include "door/session/log.hpp"
#include "door/session/startup.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/idle.hpp"
#include "platform/line.hpp"
#include "platform/local_console.hpp"
#include "platform/posix_files.hpp"
#include "platform/posix_shell.hpp"
#include "platform/shell.hpp"
#include "platform/signals.hpp"
#include "platform/speaker.hpp"

namespace {

// A fatal stop also goes to the terminal the door was started from, when that is not the
// caller's line: without it a sysop who forgot GABBLER sees nothing at all. The local
// console is closed first so the text stays on the terminal.
void reportFatalStop(gabbler::Door& door, gabbler::platform::Console& fallback) {
  using namespace gabbler;
  if (!door.session.fatalStop || door.session.fatalText.empty()) return;
  const SessionState& s = door.session;
  const bool local = s.commPort == 0 || s.commSpeed == 0;
  const int line = (local || door.serial.uartActive) ? -1 : door.serial.connectionInput;
  door.os.console = &fallback;
  door.os.ownedConsole.reset();
  if (!platform::isOtherTerminal(STDERR_FILENO, line)) return;
  const std::string text = "! " + s.fatalText + "\n";
  if (::write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gabbler;
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  platform::installLineSignals();
  Door door;
  platform::PosixClock clock;
  platform::PosixFiles files;
  // Started by a BBS, standard output may be the caller's line: nothing local goes there.
  platform::HeadlessConsole console(false);
  platform::PosixEnvironment environment;
  platform::NoLine line;
  platform::PosixIdle idle;
  // Commands and the sysop's shell run on the local console's terminal when it is the
  // sysop's, never on the line or on a terminal a caller may be sitting at.
  platform::PosixShell shell(
      [&door] { return door.session.sysopConsole ? door.os.console->pollDescriptor() : -1; });
  // The page tune sounds on the sysop's own virtual console only.
  platform::ConsoleSpeaker speaker(
      [&door] { return door.session.sysopConsole ? door.os.console->pollDescriptor() : -1; });

  door.os = makeDoorPlatform(&clock, &files, &console, &line, &environment, &idle, &shell, &speaker);
  // The local screen: the sysop's terminal when the door has one that is not the line.
  door.os.openLocalConsole = [](int lineDescriptor) {
    platform::LocalConsoleOptions options;
    options.lineDescriptor = lineDescriptor;
    return platform::openLocalConsole(options);
  };
  try {
    startDoor(door, tail);
  } catch (const DoorExit& exit) {
    reportFatalStop(door, console);
    return exit.errorlevel;
  } catch (const std::exception& failure) {
    // Even then the caller's data goes back to the BBS and his channel is freed.
    try {
      fatalError(door, std::string("Internal error: ") + failure.what());
    } catch (const DoorExit& exit) {
      reportFatalStop(door, console);
      return exit.errorlevel;
    } catch (...) {
    }
    return 99;  // the BBS's "fatal error" errorlevel
  }
}
