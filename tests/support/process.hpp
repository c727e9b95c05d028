// Child processes for tests: forked functions (lock tests report through their exit code)
// and real program runs with captured output.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gabbler::test {

// Runs `body` in a forked child and gives its exit status (the value `body` returns).
int runInChild(const std::function<int()>& body);

// A forked child that keeps running until told to stop: the body runs, signals readiness
// through a pipe, then waits. Used to hold a file or lock open in another process.
class HeldChild {
 public:
  // `body` is run in the child; it returns 0 when it has taken what it holds.
  explicit HeldChild(const std::function<int()>& body);
  ~HeldChild();
  bool ready() const { return ready_; }
  void release();   // ends the child normally
  void kill();      // SIGKILL: the kernel must drop whatever it held
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  bool ready_ = false;
};

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal
  std::string output; // standard output and standard error together
};

// Runs a program with the given arguments and extra environment, standard input from
// /dev/null, waiting at most `timeoutSeconds`.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& workingDir = {}, int timeoutSeconds = 60);

// In a forked child: sets the extra environment and replaces the child by `program`
// (exit status 127 when it cannot be started).
[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env);

// Path of a binary in the build directory (gabbler, gb386, gbsetup, tools).
std::string buildPath(const std::string& name);
// A file of the source tree (scripts the tests run).
std::string sourcePath(const std::string& name);

}  // namespace gabbler::test
