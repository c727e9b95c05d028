// The Shell seam: external commands (page command, banner command, the sysop's shell).
#pragma once

#include <string>

namespace gabbler::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs `command` through /bin/sh -c and waits; gives its exit status (-1 when it could
  // not be started).
  virtual int run(const std::string& command) = 0;
  // An interactive shell for the sysop ($SHELL, else /bin/sh).
  virtual int interactive() = 0;
};

// Quotes one argument for /bin/sh so that caller-typed text is never interpreted.
std::string shellQuote(const std::string& text);

}  // namespace gabbler::platform
