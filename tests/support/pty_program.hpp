// A real program on a pseudo terminal of its own, for end-to-end tests of the local
// console: the test waits for text in what the program drew, types keys, and waits for the
// program to end. Small on purpose; the scripted caller's screen model can replace it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace gabbler::test {

class PtyProgram {
 public:
  // Starts `program` with the pseudo terminal as its controlling terminal, standard input
  // and output, sized `rows` x `columns`.
  PtyProgram(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, int rows = 25, int columns = 80);
  ~PtyProgram();  // kills the program if it still runs
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Waits until `text` appears in the output after the previous match; false on timeout.
  bool waitFor(const std::string& text, int timeoutSeconds = 30);
  void send(const std::string& bytes);
  // Waits for the end of the program: its exit status, -1 when killed or on timeout.
  int waitExit(int timeoutSeconds = 30);

  const std::string& output() const { return output_; }

 private:
  bool readSome(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  size_t searchFrom_ = 0;
  int exitStatus_ = -1;
};

}  // namespace gabbler::test
