// A pseudo terminal for line tests: the test holds the master (the caller's side), the
// door side opens the slave.
#pragma once

#include <functional>
#include <string>

namespace gabbler::test {

// Plain descriptor I/O for the peer's side of a line.
void writeAll(int fd, const std::string& bytes);
// Reads until `count` bytes came or `timeoutMs` passed.
std::string readCount(int fd, size_t count, int timeoutMs = 10000);
// Everything that arrives until `quietMs` pass without a byte.
std::string readUntilQuiet(int fd, int quietMs = 100);


class PtyPair {
 public:
  explicit PtyPair(bool openSlave = true);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  void write(const std::string& bytes) { writeAll(master_, bytes); }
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
