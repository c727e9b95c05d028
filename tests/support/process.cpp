/*
 * Forks children and reaps them with waitpid; runInChild and runProgram give the exit status, or
 * -1 after a signal. HeldChild uses two pipes: one carries the body's result up to the parent, the
 * other holds the child until the parent closes its end. runProgram gathers output through a pipe
 * and replaces its child through execProgram.
 */
#include "tests/support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tools/caller/time_scale.hpp"

namespace gabbler::test {

int runInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    // An exception must not unwind into the forked copy of the test runner, so it ends here as
    // status 125.
    int code = 125;
    try {
      code = body();
    } catch (...) {
    }
    // Skips the exit handlers and stdio buffers the child inherited, which exit would run and
    // flush a second time.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HeldChild::HeldChild(const std::function<int()>& body) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(up[0]);
    close(down[1]);
    int code = 125;
    try {
      code = body();
    } catch (...) {
    }
    char c = char(code);
    ssize_t ignored = ::write(up[1], &c, 1);
    (void)ignored;
    // Hold until the parent writes or closes.
    ignored = ::read(down[0], &c, 1);
    _exit(0);
  }
  close(up[1]);
  close(down[0]);
  toChild_ = down[1];
  char c = 1;
  // A child that dies before writing leaves end of file here, so read gives 0 and ready_ is false,
  // as it is for a body returning nonzero.
  ready_ = ::read(up[0], &c, 1) == 1 && c == 0;
  close(up[0]);
}

HeldChild::~HeldChild() { release(); }

void HeldChild::release() {
  if (pid_ <= 0) return;
  // The close must precede waitpid: the child sits in its read until then, and waiting first would
  // block both.
  if (toChild_ >= 0) {
    close(toChild_);
    toChild_ = -1;
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void HeldChild::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (toChild_ >= 0) {
    close(toChild_);
    toChild_ = -1;
  }
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& workingDir,
                     int timeoutSeconds) {
  RunResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    setsid();  // no controlling terminal: the programs run headless, as under a BBS
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    execProgram(program, args, env);
  }
  // While the parent kept this write end open, the read below could not reach end of file.
  close(out[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds * caller::timeScale());
  char buffer[4096];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    struct pollfd p {out[0], POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the time left is worked out afresh.
    if (poll(&p, 1, int(left)) <= 0) continue;
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, size_t(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void execProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env) {
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv failed.
  _exit(127);
}

std::string buildPath(const std::string& name) { return std::string(GABBLER_BUILD_DIR) + "/" + name; }
std::string sourcePath(const std::string& name) { return std::string(GABBLER_SOURCE_DIR) + "/" + name; }

}  // namespace gabbler::test
