// Tests: a console whose keys the test types.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"

namespace gabbler::platform {

// Tests: keys are queued by the test; the teletype lines are recorded.
class FakeConsole : public CellConsole {
 public:
  explicit FakeConsole(int rows = 25, int columns = 80) : CellConsole(rows, columns) {}
  std::string readKey() override;
  int pollDescriptor() const override { return -1; }

  void type(std::string_view keys);            // plain keys, one byte each
  void typeExtended(uint8_t scanCode);         // byte 0 + scan code
  std::vector<std::string> lines;              // every completed teletype line

 protected:
  void lineCompleted(const std::string& line) override { lines.push_back(line); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace gabbler::platform
