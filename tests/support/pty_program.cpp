/*
 * Runs a program on its own pseudo terminal and gathers what it draws in output_, which waitFor
 * searches onward from the last match. Both waitFor and waitExit alternate short reads with a
 * non-blocking waitpid. Whichever of them reaps the child stores exitStatus_ and sets pid_ to -1,
 * so a later waitExit still gives the status.
 */
#include "tests/support/pty_program.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "tests/support/process.hpp"

namespace gabbler::test {

PtyProgram::PtyProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, int rows, int columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) execProgram(program, args, env);
}

PtyProgram::~PtyProgram() {
  // Once the child is reaped pid_ is -1, so no signal goes to a number the system may have reused.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
}

bool PtyProgram::readSome(int timeoutMs) {
  if (master_ < 0) return false;
  struct pollfd p {master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: the program closed the terminal
  output_.append(buffer, size_t(n));
  return true;
}

bool PtyProgram::waitFor(const std::string& text, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (true) {
    const size_t at = output_.find(text, searchFrom_);
    if (at != std::string::npos) {
      // With output "ab ab", two waits for "ab" match at 0 and 3, leaving searchFrom_ at 2 and
      // then 5; a third needs new text.
      searchFrom_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!readSome(100) && pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
      }
    }
    // An ended program may have left output in the terminal, so reading goes on without waiting
    // until nothing comes, and then one last search decides.
    if (pid_ < 0 && !readSome(0)) return output_.find(text, searchFrom_) != std::string::npos;
  }
}

void PtyProgram::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

int PtyProgram::waitExit(int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (pid_ > 0) {
    // Keep reading, so that the program never blocks on a full terminal.
    readSome(100);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      exitStatus_ = -1;
    }
  }
  // Drains what was drawn just before the end, so that output() holds it too.
  while (readSome(50)) {
  }
  return exitStatus_;
}

}  // namespace gabbler::test
