// A pseudo terminal for line tests: the test holds the master (the caller's side), the
// door side opens the slave.
#pragma once

#include <functional>
#include <string>

namespace gabbler::test {

class PtyPair {
 public:
  explicit PtyPair(bool openSlave = true);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  void write(const std::string& bytes);
  // Reads from the master until `count` bytes came or `timeoutMs` passed.
  std::string read(size_t count, int timeoutMs = 10000);
  // Everything that arrives within `quietMs` of silence.
  std::string readAvailable(int quietMs = 100);
  void closeMaster();
  void closeSlave();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// Waits (sleeping a millisecond at a time) until `condition` holds or `seconds` passed.
bool waitUntil(const std::function<bool()>& condition, int seconds = 10);

}  // namespace gabbler::test
