/*
 * Chooses a full-screen console on the controlling terminal or a headless one, tells other
 * terminals apart from the caller's line, and sleeps until a local key arrives.
 */
#include "platform/local_console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/curses_console.hpp"

namespace gabbler::platform {

namespace {

// /dev/tty is the controlling terminal; the line is that terminal when it belongs to our
// session. (fstat cannot tell: /dev/tty reports its own device number.)
bool lineIsControllingTerminal(int line) {
  // A pipe or socket gives -1 as well, so such a line is not taken for our terminal.
  const pid_t session = ::tcgetsid(line);
  return session != -1 && session == ::getsid(0);
}

}  // namespace

std::unique_ptr<Console> openLocalConsole(const LocalConsoleOptions& options) {
  const int rows = options.rows > 0 ? options.rows : 25;
  auto headless = [&]() -> std::unique_ptr<Console> {
    return std::make_unique<HeadlessConsole>(options.echoWhenHeadless, rows);
  };
  if (options.plainWhenOutputRedirected && !::isatty(STDOUT_FILENO)) return headless();
  if (options.lineDescriptor >= 0 && lineIsControllingTerminal(options.lineDescriptor))
    return headless();
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return headless();
  CursesOptions curses;
  // Handed on unresolved: the default of 25 is only for the headless console.
  curses.rows = options.rows;
  curses.interruptKey = options.interruptKey;
  curses.leaveScreenBehind = options.leaveScreenBehind;
  std::unique_ptr<Console> console = CursesConsole::open(fd, curses);
  return console ? std::move(console) : headless();
}

bool isOtherTerminal(int descriptor, int lineDescriptor) {
  if (!::isatty(descriptor)) return false;
  if (lineDescriptor < 0) return true;
  struct stat a {}, b {};
  // When either cannot be examined the answer is false, so no message risks reaching the caller's
  // line.
  if (::fstat(descriptor, &a) != 0 || ::fstat(lineDescriptor, &b) != 0) return false;
  return a.st_rdev != b.st_rdev || a.st_dev != b.st_dev || a.st_ino != b.st_ino;
}

void ConsoleIdle::wait(int timeoutMs) {
  // Without a descriptor the count is 0 and poll is a plain sleep; a negative time becomes 0, as
  // poll would otherwise wait without end.
  struct pollfd p {console_.pollDescriptor(), POLLIN, 0};
  ::poll(&p, p.fd >= 0 ? 1 : 0, timeoutMs < 0 ? 0 : timeoutMs);
}

}  // namespace gabbler::platform
