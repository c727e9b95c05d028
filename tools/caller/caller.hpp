// The scripted caller: the person at the other end of a door's line, for end-to-end tests
// and benchmarks.
//
// A Caller starts a program on a fresh pseudo terminal (its standard input, output and
// error on the slave side, which becomes its controlling terminal, in raw mode: the
// connection a BBS hands a door), or connects to an existing line (a pty master, a socket
// of the line simulator). It types keys with a chosen delay, waits for text or any
// condition on its screen model with a timeout (poll() on the line, never spinning), keeps
// every byte it received, hangs up (closing its side is carrier loss for the door) and
// collects the exit status.
//
// Programs that draw with curses should run with TERM=ansi (see ansiTerminalEnvironment):
// that entry has no pending-wrap quirk and no features beyond what the model follows, and
// its PC font switch keeps code page 437 line drawing as plain bytes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/caller/screen_model.hpp"

namespace gabbler::caller {

struct StartOptions {
  std::string program;                      // a path, or a name looked up in PATH
  std::vector<std::string> args;            // without the program name
  std::map<std::string, std::string> env;   // set on top of the inherited environment
  std::string workingDir;                   // empty: the current directory
  bool controllingTerminal = true;          // the line is the program's controlling tty
  std::string stderrPath;                   // empty: standard error goes to the line too
  // True: the raw line a BBS hands a door. False: the settings a new terminal has, as on a
  // sysop's console (output line feeds become CR LF, typed CR becomes LF, echo, signals).
  bool rawTerminal = true;
};

// TERM=ansi and a UTF-8 locale, for programs that draw with curses; set `screen().utf8`.
std::map<std::string, std::string> ansiTerminalEnvironment();

// Exit status of waitExit: the exit code, 128 + signal number, or one of these.
constexpr int stillRunning = -1;
constexpr int noProcess = -2;

class Caller {
 public:
  explicit Caller(int rows = 24, int columns = 80);
  ~Caller();  // hangs up; a process still running is killed and reaped
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  // Starts the program on a new pseudo terminal of the screen's size. False (with
  // error()) when the terminal cannot be made or the program cannot be run.
  bool start(const StartOptions& options);
  // Uses an open descriptor as the line (a pty master, a socket); the caller closes it.
  void connect(int fd);
  bool connectUnix(const std::string& path);
  bool connectTcp(const std::string& host, int port);

  // Sends the bytes one at a time, `delayMs` apart, reading the door's output meanwhile.
  // False when the line is gone.
  bool type(std::string_view keys, int delayMs = 0);
  // Sends the bytes in one write, so that a key's escape sequence reaches the program
  // whole however loaded the machine is. False when the line is gone.
  bool send(std::string_view bytes);
  // Waits at most `timeoutMs` for output and reads all of it; true when any came.
  bool pump(int timeoutMs);
  // Reads output for `ms` milliseconds in all.
  void pumpFor(int ms);
  // Until the screen shows `text` (on one row); false on time-out or when the line closed
  // without it.
  bool waitFor(std::string_view text, int timeoutMs = 10000);
  bool waitUntil(const std::function<bool(const ScreenModel&)>& done, int timeoutMs = 10000);
  // Until the bytes received from `from` on contain `bytes`.
  bool waitForRaw(std::string_view bytes, int timeoutMs = 10000, size_t from = 0);
  // Until no output came for `quietMs` (the door is waiting); false on time-out.
  bool waitQuiet(int quietMs, int timeoutMs = 10000);

  // Closes the caller's side of the line: the door sees the carrier drop.
  void hangUp();
  bool connected() const { return fd_ >= 0; }
  // The caller's end of the line, for waiting on several callers at once (-1 when none).
  int lineDescriptor() const { return fd_; }
  bool peerClosed() const { return peerClosed_; }

  // Waits for the started program to end (reading its output meanwhile).
  int waitExit(int timeoutMs = 10000);
  pid_t pid() const { return pid_; }
  void kill(int signal);

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  const std::string& raw() const { return raw_; }  // every byte received
  const std::string& error() const { return error_; }

 private:
  bool readAvailable();  // true when bytes came
  bool writeAll(std::string_view bytes);
  template <typename Done>
  bool waitLoop(Done done, int timeoutMs);

  ScreenModel screen_;
  int fd_ = -1;
  bool peerClosed_ = false;
  bool isSocket_ = false;
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int exitStatus_ = stillRunning;
  std::string raw_;
  std::string error_;
};

}  // namespace gabbler::caller
