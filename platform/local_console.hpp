// Choosing the local console: a terminal of the program's own, or none.
#pragma once

#include <memory>

#include "platform/console.hpp"
#include "platform/idle.hpp"

namespace gabbler::platform {

struct LocalConsoleOptions {
  // The caller's line (the door's standard input in FOSSIL mode); -1 for none. A terminal
  // that is the line is the caller's, never the local console.
  int lineDescriptor = -1;
  // Without a terminal: write the teletype lines to standard output (the setup).
  bool echoWhenHeadless = false;
  // Standard output that is not a terminal means plain lines even when /dev/tty exists
  // ("gbsetup /R | tee", scripts).
  bool plainWhenOutputRedirected = false;
  int rows = 0;                    // 0: the terminal's height (25 when unknown)
  bool interruptKey = false;       // Ctrl-C ends the program (the setup)
  bool leaveScreenBehind = false;  // the last screen stays readable after the program
};

// The curses console on /dev/tty when the program has a terminal of its own that is not
// the caller's line; a headless console otherwise.
std::unique_ptr<Console> openLocalConsole(const LocalConsoleOptions& options);

// `descriptor` is a terminal and not the one `lineDescriptor` (-1 for none) is on: a place
// for a message to whoever started the program, never the caller's line.
bool isOtherTerminal(int descriptor, int lineDescriptor);

// The idle step of a program that only waits for local keys (the setup): sleeps until a
// key arrives or the time is up.
class ConsoleIdle : public Idle {
 public:
  explicit ConsoleIdle(Console& console) : console_(console) {}
  void wait(int timeoutMs) override;

 private:
  Console& console_;
};

}  // namespace gabbler::platform
