// The local console: which console a program gets, and the curses console on a real
// pseudo terminal (drawing, keys, size).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "platform/curses_console.hpp"
#include "platform/local_console.hpp"
#include "tests/support/process.hpp"

namespace gabbler::platform {
namespace {

// Runs `body` in a child whose controlling terminal is a new pseudo terminal of 30 x 100;
// `driver` plays the terminal's user. Gives the child's exit status and what it drew.
struct PtyRun {
  // Stays -1 unless the child exits by itself, so a child ended by a signal cannot look like one
  // that returned a code.
  int status = -1;
  std::string output;
};

PtyRun onPty(const std::function<int()>& body,
             const std::function<void(int master, std::string& output)>& driver = {}) {
  struct winsize size {};
  size.ws_row = 30;
  size.ws_col = 100;
  int master = -1;
  // forkpty starts the child in a new session with the pseudo terminal as its controlling terminal
  // and its standard input, output and error.
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // The terminal type and the locale are fixed so that key sequences and the UTF-8 line
    // characters do not depend on where the tests run.
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    int code = 125;
    try {
      code = body();
    } catch (...) {
    }
    // The child is a copy of the test runner and must not return into it, so exceptions stop here
    // and _exit skips the exit handlers. 125 marks an exception, apart from the small codes the
    // bodies return.
    _exit(code);
  }
  PtyRun run;
  auto drain = [&](int timeoutMs) {
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    run.output.append(buffer, size_t(n));
    return true;
  };
  if (driver) driver(master, run.output);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    // Output has to be read while waiting: a child that filled the terminal's buffer would block
    // in its write and never exit.
    drain(50);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  // The child may have written just before it exited, so what is left is read until 20 ms pass in
  // silence or the read fails.
  while (drain(20)) {
  }
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Reads from the terminal until `text` shows up.
bool waitOutput(int master, std::string& output, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The search covers the whole output so far, so a text split over two reads is still found.
  while (output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, size_t(n));
  }
  return true;
}

bool isHeadless(const Console& c) { return dynamic_cast<const HeadlessConsole*>(&c) != nullptr; }

TEST(LocalConsole, WithoutATerminalItIsHeadless) {
  // runInChild keeps the test's session; a new session has no controlling terminal.
  const int code = test::runInChild([] {
    setsid();
    auto console = openLocalConsole({});
    return isHeadless(*console) && console->rows() == 25 && console->pollDescriptor() < 0 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
}

TEST(LocalConsole, ATerminalThatIsTheCallersLineIsNotTheConsole) {
  const PtyRun run = onPty([] {
    LocalConsoleOptions options;
    options.lineDescriptor = STDIN_FILENO;  // the door's line is the terminal it was given
    auto console = openLocalConsole(options);
    return isHeadless(*console) ? 0 : 1;
  });
  EXPECT_EQ(run.status, 0);
}

TEST(LocalConsole, OwnTerminalGetsCursesWithItsHeight) {
  const PtyRun run = onPty([] {
    auto console = openLocalConsole({});
    if (isHeadless(*console)) return 1;
    // The height follows the terminal's 30 rows, while the width stays at 80 although the terminal
    // has 100 columns.
    if (console->rows() != 30 || console->columns() != 80) return 2;
    return console->pollDescriptor() >= 0 ? 0 : 3;
  });
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(LocalConsole, DrawsCodePage437AndDecodesKeys) {
  const PtyRun run = onPty(
      [] {
        LocalConsoleOptions options;
        options.rows = 25;
        auto console = openLocalConsole(options);
        if (isHeadless(*console)) return 1;
        console->write(2, 1, std::string("\xda\xc4\xc4\xbf Box \xfe"), 0x1F);
        console->refresh();
        ConsoleIdle idle(*console);
        std::vector<std::string> keys;
        // If a key gets lost this loop does not end by itself; onPty then kills the child at its
        // 30-second deadline and the status is -1.
        while (keys.size() < 4) {
          std::string k = console->readKey();
          if (k.empty())
            idle.wait(50);
          else
            keys.push_back(k);
        }
        const std::vector<std::string> expected = {extendedKey(scan::up), "\r",
                                                   extendedKey(scan::del), "\x82"};
        return keys == expected ? 0 : 2;
      },
      [](int master, std::string& output) {
        // The box is written as code page 437 bytes and must arrive as UTF-8. Waiting for it also
        // keeps the keys back until the console has set up the terminal.
        ASSERT_TRUE(waitOutput(master, output, "\u250c\u2500\u2500\u2510 Box \u25a0")) << output;
        const std::string keys = "\x1bOA\r\x1b[3~\xc3\xa9";
        ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
      });
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace gabbler::platform
