// Tests: a shell that records the commands instead of running them.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace gabbler::platform {

class FakeShell : public Shell {
 public:
  std::vector<std::string> commands;
  int interactiveRuns = 0;
  int run(const std::string& command) override {
    commands.push_back(command);
    return 0;
  }
  int interactive() override {
    ++interactiveRuns;
    return 0;
  }
};

}  // namespace gabbler::platform
