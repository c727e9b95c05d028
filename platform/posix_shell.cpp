#include "platform/posix_shell.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/signals.hpp"

namespace gabbler::platform {

namespace {

// Gives the terminal's foreground to `group`. A process outside the foreground may do so
// only with SIGTTOU blocked.
void giveForeground(int terminal, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// In the child: default signals, its own foreground group when asked, the standard
// descriptors on `io`, then the program. Only async-signal-safe calls.
[[noreturn]] void becomeProgram(const std::vector<char*>& argv, int io, int terminal,
                                bool ownGroup) {
  restoreDefaultSignals();
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  if (ownGroup) {
    setpgid(0, 0);
    // Also done here: the shell must not find itself in the background when it starts.
    giveForeground(terminal, getpid());
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (io >= 0) {
    for (int fd = 0; fd <= 2; ++fd)
      if (io != fd) dup2(io, fd);
    if (io > 2) close(io);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

int exitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Runs `args` (args[0] is the program's path) and waits for it. -1 when it cannot start.
int spawn(const std::vector<std::string>& args, int terminal) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int io = terminal;
  int devNull = -1;
  if (io < 0) {
    devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    io = devNull;
  }
  const bool ownGroup = terminal >= 0 && isatty(terminal) && tcgetpgrp(terminal) == getpgrp();

  // As system() does: a Ctrl-C meant for the command must not end the door meanwhile.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t pid = fork();
  if (pid == 0) becomeProgram(argv, io, terminal, ownGroup);
  int result = -1;
  if (pid > 0) {
    if (ownGroup) {
      setpgid(pid, pid);
      giveForeground(terminal, pid);
    }
    int status = 0;
    while (true) {
      const pid_t got = waitpid(pid, &status, ownGroup ? WUNTRACED : 0);
      if (got < 0 && errno == EINTR) continue;  // a hang-up signal: the door looks after the wait
      if (got < 0) break;
      if (WIFSTOPPED(status)) {
        // The shell stopped itself (Ctrl-Z, "suspend"): nobody else can resume it.
        giveForeground(terminal, pid);
        kill(-pid, SIGCONT);
        continue;
      }
      result = exitStatus(status);
      break;
    }
    if (ownGroup) giveForeground(terminal, getpgrp());
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (devNull >= 0) close(devNull);
  return result;
}

}  // namespace

std::string interactiveShellPath(const char* shellVariable) {
  if (shellVariable != nullptr && shellVariable[0] == '/') return shellVariable;
  return "/bin/sh";
}

int PosixShell::run(const std::string& command) {
  return spawn({"/bin/sh", "-c", command}, terminal_ ? terminal_() : -1);
}

int PosixShell::interactive() {
  const int terminal = terminal_ ? terminal_() : -1;
  if (terminal < 0) return -1;  // nobody at a terminal to use it
  return spawn({interactiveShellPath(std::getenv("SHELL"))}, terminal);
}

}  // namespace gabbler::platform
