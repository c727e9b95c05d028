// The Shell seam on Linux: commands through /bin/sh -c, and the sysop's interactive shell.
#pragma once

#include <functional>
#include <string>

#include "platform/shell.hpp"

namespace gabbler::platform {

// `terminal` gives, at the time of each run, the descriptor of the local console's terminal
// (-1 when the door has none). A command runs with its standard input, output and error on
// that terminal, never on the caller's line; without a terminal they are /dev/null and no
// interactive shell starts. While the door owns the terminal's foreground, the child gets a
// process group of its own and the foreground for the time it runs, so Ctrl-C and Ctrl-Z
// typed in the shell never reach the door. The child starts with the default signal
// dispositions and an empty signal mask. The caller suspends the console around a run.
class PosixShell : public Shell {
 public:
  explicit PosixShell(std::function<int()> terminal) : terminal_(std::move(terminal)) {}
  int run(const std::string& command) override;
  int interactive() override;

 private:
  std::function<int()> terminal_;
};

// The program of the sysop's shell: $SHELL when it names an absolute path, else /bin/sh.
std::string interactiveShellPath(const char* shellVariable);

}  // namespace gabbler::platform
