// The POSIX shell: commands through /bin/sh on the console's terminal (or /dev/null), their
// exit status, the signal state a child starts with, and the sysop's interactive shell.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <optional>

#include "platform/posix_shell.hpp"
#include "platform/signals.hpp"
#include "tests/support/pty_pair.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using platform::PosixShell;

TEST(PosixShell, CommandsGiveTheirExitStatus) {
  test::TempDir dir;
  PosixShell shell([] { return -1; });
  EXPECT_EQ(shell.run("exit 3"), 3);
  EXPECT_EQ(shell.run("true"), 0);
  EXPECT_EQ(shell.run("kill -TERM $$"), 128 + SIGTERM);
  EXPECT_EQ(shell.run("echo made > " + platform::shellQuote(dir / "it's here")), 0);
  EXPECT_EQ(dir.read("it's here"), "made\n");
  EXPECT_EQ(shell.run("/nonexistent/program"), 127);
}

TEST(PosixShell, OutputGoesToTheConsolesTerminalOrNowhere) {
  test::PtyPair pty;
  int terminal = -1;
  PosixShell shell([&] { return terminal; });
  EXPECT_EQ(shell.run("echo nowhere; read answer || exit 4"), 4) << "standard input is /dev/null";
  EXPECT_EQ(test::readUntilQuiet(pty.master(), 50), "");
  terminal = pty.slave();
  EXPECT_EQ(shell.run("echo on-the-terminal"), 0);
  EXPECT_NE(test::readUntilQuiet(pty.master()).find("on-the-terminal"), std::string::npos);
}

// The hexadecimal mask of a /proc status line ("SigIgn:\t0000000000001000").
uint64_t maskOf(const std::string& status, const std::string& name) {
  const size_t at = status.find(name + ":");
  if (at == std::string::npos) return ~uint64_t(0);
  return std::strtoull(status.c_str() + at + name.size() + 1, nullptr, 16);
}
uint64_t bit(int signal) { return uint64_t(1) << (signal - 1); }

TEST(PosixShell, TheChildStartsWithDefaultSignalsAndNothingBlocked) {
  test::TempDir dir;
  platform::installLineSignals();  // SIGPIPE ignored, SIGHUP and SIGTERM caught
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &old);
  PosixShell shell([] { return -1; });
  // exec: the status read is that of the command the shell runs, not of a shell that may
  // block signals for a moment around its own forks.
  const int status = shell.run("exec cat /proc/self/status > " + platform::shellQuote(dir / "status"));
  sigprocmask(SIG_SETMASK, &old, nullptr);
  platform::restoreDefaultSignals();
  platform::clearLineSignal();
  ASSERT_EQ(status, 0);
  const std::string procStatus = dir.read("status");
  const uint64_t ignored = maskOf(procStatus, "SigIgn");
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM})
    EXPECT_EQ(ignored & bit(signal), 0u) << signal;
  EXPECT_EQ(maskOf(procStatus, "SigBlk"), 0u);
  // The door itself catches its signals again, and Ctrl-C is its own again.
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Sets an environment variable for one test.
struct ScopedEnvironment {
  std::string name;
  std::optional<std::string> old;
  ScopedEnvironment(const std::string& n, const char* value) : name(n) {
    if (const char* v = std::getenv(n.c_str())) old = v;
    if (value)
      setenv(n.c_str(), value, 1);
    else
      unsetenv(n.c_str());
  }
  ~ScopedEnvironment() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

TEST(PosixShell, TheSysopsShellRunsOnTheTerminal) {
  ScopedEnvironment shellVariable("SHELL", "/bin/sh");
  test::PtyPair pty;
  pty.write("echo $((6*7))x; exit 5\n");
  PosixShell shell([&] { return pty.slave(); });
  EXPECT_EQ(shell.interactive(), 5);
  EXPECT_NE(test::readUntilQuiet(pty.master()).find("42x"), std::string::npos);
}

TEST(PosixShell, NoTerminalNoInteractiveShell) {
  PosixShell shell([] { return -1; });
  EXPECT_EQ(shell.interactive(), -1);
}

TEST(PosixShell, TheShellProgram) {
  EXPECT_EQ(platform::interactiveShellPath("/bin/bash"), "/bin/bash");
  EXPECT_EQ(platform::interactiveShellPath("bash"), "/bin/sh");
  EXPECT_EQ(platform::interactiveShellPath(""), "/bin/sh");
  EXPECT_EQ(platform::interactiveShellPath(nullptr), "/bin/sh");
}

}  // namespace
}  // namespace gabbler
