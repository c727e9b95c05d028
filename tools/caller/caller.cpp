/*
 * Runs a program on a new pseudo terminal, or opens a socket, and plays the peer at the other end.
 * start(), connectUnix() and connectTcp() hand their descriptor to connect(), which makes it
 * non-blocking. From then on bytes come in through readAvailable(), which keeps them in raw_,
 * feeds screen_ and sends back the replies the model produced. The waits loop over poll() and that
 * read until a steady-clock deadline. fd_ turns -1 on hang-up, while peerClosed_ records that the
 * other side ended. waitExit() reaps the child and stores its status, which kill() and the
 * destructor check before they signal the pid.
 */
#include "tools/caller/caller.hpp"

#include "tools/caller/time_scale.hpp"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace gabbler::caller {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative time-out as "wait forever". Fractions are cut, so
// 0.9 ms left counts as 0.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return int(std::max<long long>(left.count(), 0));
}

std::string systemError(const std::string& what, int error) { return what + ": " + strerror(error); }

// A process descriptor turns readable when the process ends, so waitExit() can poll it together
// with the line. The result is -1 where the call is missing or refused, and waitExit() then looks
// again at short intervals.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return int(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

void closeDescriptorsFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, ~0u, 0) == 0) return;
#endif
  for (int fd = first; fd < 1024; ++fd) close(fd);
}

// The child has its own copy of memory and cannot set the parent's error_, so the errno travels
// through the pipe as a plain int. _exit() skips the exit handlers and stdio buffers inherited
// from the parent.
[[noreturn]] void childFailed(int report, int error) {
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// The child side of start(): never returns. Reports a failure as an errno through `report`.
[[noreturn]] void runChild(const StartOptions& options, int slave, int report) {
  // A process must lead a session without a terminal before TIOCSCTTY can give it one.
  setsid();
  if (options.controllingTerminal && ioctl(slave, TIOCSCTTY, 0) != 0) childFailed(report, errno);
  // Ignored signals and the signal mask survive exec, and gbcaller ignores SIGPIPE, so both are
  // put back before the program runs.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = slave;
  if (!options.stderrPath.empty()) {
    err = open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err < 0) childFailed(report, errno);
  }
  if (dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(err, 2) < 0) childFailed(report, errno);
  // Descriptor 3 is the one place above standard error that the closing below spares.
  if (report != 3) {
    if (dup2(report, 3) < 0) childFailed(report, errno);
    report = 3;
  }
  // dup2() does not copy the close-on-exec flag. With it set, a successful exec closes the pipe,
  // and the parent reads end of file instead of an errno.
  fcntl(report, F_SETFD, FD_CLOEXEC);
  closeDescriptorsFrom(4);
  for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
  // This comes after the stderrPath file is opened, so a relative stderrPath counts from the
  // parent's directory, but a relative program path from workingDir.
  if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) childFailed(report, errno);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(options.program.c_str()));
  for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(options.program.c_str(), argv.data());
  childFailed(report, errno);
}

}  // namespace

std::map<std::string, std::string> ansiTerminalEnvironment() {
  return {{"TERM", "ansi"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
}

Caller::Caller(int rows, int columns) : screen_(rows, columns) {}

// The line is closed first, so a program that heeds the hang-up may end by itself; the kill
// follows at once. pidFd_ goes last because waitExit() polls it.
Caller::~Caller() {
  hangUp();
  if (pid_ > 0 && exitStatus_ == stillRunning) {
    ::kill(pid_, SIGKILL);
    waitExit(10000);
  }
  if (pidFd_ >= 0) close(pidFd_);
}

bool Caller::start(const StartOptions& options) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error_ = systemError("posix_openpt", errno);
    return false;
  }
  const char* slaveName = nullptr;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || !(slaveName = ptsname(master))) {
    error_ = systemError("pseudo terminal", errno);
    close(master);
    return false;
  }
  // The parent opens the slave itself so that terminal mode and size are in place before the
  // program's first instruction.
  int slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    error_ = systemError(std::string("open ") + slaveName, errno);
    close(master);
    return false;
  }
  // The line a BBS hands over: raw bytes both ways, and the caller's screen size.
  struct termios tio;
  if (options.rawTerminal && tcgetattr(slave, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  struct winsize size {};
  size.ws_row = uint16_t(screen_.rows());
  size.ws_col = uint16_t(screen_.columns());
  ioctl(master, TIOCSWINSZ, &size);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error_ = systemError("pipe", errno);
    close(slave);
    close(master);
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    error_ = systemError("fork", errno);
    close(report[0]);
    close(report[1]);
    close(slave);
    close(master);
    return false;
  }
  if (pid == 0) {
    close(report[0]);
    runChild(options, slave, report[1]);
  }
  // The parent's copy of the write end must go, or the read below would never see end of file.
  // Dropping the slave lets the master report the program's end.
  close(report[1]);
  close(slave);
  int childError = 0;
  ssize_t n;
  do n = read(report[0], &childError, sizeof childError);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  // Recorded even when exec failed, because the child exists either way and the waitExit() below
  // has to reap it.
  pid_ = pid;
  exitStatus_ = stillRunning;
  pidFd_ = openPidFd(pid);
  connect(master);
  if (n == ssize_t(sizeof childError)) {
    error_ = systemError("cannot run " + options.program, childError);
    waitExit(10000);
    return false;
  }
  return true;
}

void Caller::connect(int fd) {
  hangUp();
  fd_ = fd;
  peerClosed_ = false;
  struct stat info {};
  // MSG_NOSIGNAL needs send(), which works on sockets only; writeAll() picks its call by this
  // flag.
  isSocket_ = fstat(fd_, &info) == 0 && S_ISSOCK(info.st_mode);
  // readAvailable() reads until EAGAIN, so on a blocking descriptor it would hang once the line
  // ran empty.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

bool Caller::connectUnix(const std::string& path) {
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the array, since copy() adds no terminator and the zeroed last
  // byte has to serve as one.
  if (path.size() >= sizeof address.sun_path) {
    error_ = "socket path too long: " + path;
    return false;
  }
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error_ = systemError("connect " + path, errno);
    if (fd >= 0) close(fd);
    return false;
  }
  connect(fd);
  return true;
}

bool Caller::connectTcp(const std::string& host, int port) {
  struct addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) {
    error_ = "cannot resolve " + host + ": " + gai_strerror(rc);
    return false;
  }
  int fd = -1;
  // Tries the resolved addresses in turn and stops at the first that accepts.
  for (auto* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error_ = systemError("connect " + host + ":" + std::to_string(port), errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return false;
  connect(fd);
  return true;
}

bool Caller::readAvailable() {
  if (fd_ < 0 || peerClosed_) return false;
  bool any = false;
  char buffer[4096];
  while (true) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      std::string_view bytes(buffer, size_t(n));
      raw_.append(bytes);
      screen_.feed(bytes);
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    peerClosed_ = true;  // end of file, or EIO: the program's side of the pty is gone
    break;
  }
  // Taken out of the model before sending: writeAll() may come back into this method when the line
  // is full, and must not find the same replies again.
  std::string replies = screen_.takeReplies();
  if (!replies.empty()) writeAll(replies);
  return any;
}

bool Caller::pump(int timeoutMs) {
  if (fd_ < 0 || peerClosed_) {
    // Sleeping on a dead line keeps pumpFor() to its duration and stops it from spinning.
    if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
    return false;
  }
  struct pollfd p {fd_, POLLIN, 0};
  int rc = poll(&p, 1, std::max(timeoutMs, 0));
  if (rc <= 0) return false;
  return readAvailable();
}

void Caller::pumpFor(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  do pump(millisecondsLeft(deadline));
  while (millisecondsLeft(deadline) > 0);
}

bool Caller::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fd_ < 0) return false;
    // A socket whose peer left must not raise SIGPIPE in the test process.
    ssize_t n = isSocket_ ? ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                          : write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The door is not reading: keep taking its output so that neither side stalls.
      struct pollfd p {fd_, POLLOUT | POLLIN, 0};
      if (poll(&p, 1, 1000) > 0 && (p.revents & POLLIN)) readAvailable();
      continue;
    }
    return false;
  }
  return true;
}

bool Caller::type(std::string_view keys, int delayMs) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!writeAll(keys.substr(i, 1))) return false;
    if (delayMs > 0) pumpFor(delayMs);
  }
  pump(0);
  return true;
}

bool Caller::send(std::string_view bytes) {
  if (!writeAll(bytes)) return false;
  pump(0);
  return true;
}

// The condition is tested before the closed line and the deadline, so text that arrived just
// before the door hung up still counts, and a time-out of 0 still gets one read and one test. Each
// arrival of output wakes pump() and leads to a new test.
template <typename Done>
bool Caller::waitLoop(Done done, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(scaledMs(timeoutMs));
  pump(0);
  while (!done()) {
    if (peerClosed_ || fd_ < 0) return false;
    int left = millisecondsLeft(deadline);
    if (left <= 0) return false;
    pump(left);
  }
  return true;
}

bool Caller::waitFor(std::string_view text, int timeoutMs) {
  return waitLoop([&] { return screen_.contains(text); }, timeoutMs);
}

bool Caller::waitUntil(const std::function<bool(const ScreenModel&)>& done, int timeoutMs) {
  return waitLoop([&] { return done(screen_); }, timeoutMs);
}

// Searches the whole history, so it also finds bytes that were since overwritten on the screen.
// Noting raw().size() before typing and passing it as `from` leaves out earlier matches.
bool Caller::waitForRaw(std::string_view bytes, int timeoutMs, size_t from) {
  return waitLoop(
      [&] { return raw_.size() >= from && raw_.find(bytes, from) != std::string::npos; },
      timeoutMs);
}

// Output restarts the quiet period: with quietMs 200 and output at 150 and 300 ms, it returns at
// about 500 ms. A closed line counts as quiet.
bool Caller::waitQuiet(int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (millisecondsLeft(deadline) > 0) {
    if (!pump(std::min(quietMs, millisecondsLeft(deadline)))) return true;
  }
  return false;
}

void Caller::hangUp() {
  if (fd_ >= 0) {
    // Last chance to read: what the door sent before the close would be lost with the descriptor.
    readAvailable();
    close(fd_);
  }
  fd_ = -1;
}

int Caller::waitExit(int timeoutMs) {
  if (pid_ <= 0) return noProcess;
  auto deadline = Clock::now() + std::chrono::milliseconds(scaledMs(timeoutMs));
  while (exitStatus_ == stillRunning) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A program ended by signal 9 gives 137. The status is stored because a process can be
      // reaped once; later calls return the stored value.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (done < 0 && errno != EINTR) return noProcess;
    int left = millisecondsLeft(deadline);
    if (left <= 0) return stillRunning;
    // Sleep until the process ends or output comes (which is read, so that a program
    // blocked on a full line can go on); without a process descriptor, look again soon.
    struct pollfd p[2];
    nfds_t count = 0;
    if (pidFd_ >= 0) p[count++] = {pidFd_, POLLIN, 0};
    if (fd_ >= 0 && !peerClosed_) p[count++] = {fd_, POLLIN, 0};
    int wait = pidFd_ >= 0 ? left : std::min(left, 20);
    if (poll(count ? p : nullptr, count, wait) > 0) readAvailable();
  }
  readAvailable();  // what was still in the line when it ended
  return exitStatus_;
}

void Caller::kill(int signal) {
  // After the reaping the system may give the pid to another process, hence the check of
  // exitStatus_.
  if (pid_ > 0 && exitStatus_ == stillRunning) ::kill(pid_, signal);
}

}  // namespace gabbler::caller
