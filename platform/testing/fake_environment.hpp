// Tests: environment variables set by the test.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/environment.hpp"

namespace gabbler::platform {

class FakeEnvironment : public Environment {
 public:
  std::map<std::string, std::string> values;
  std::optional<std::string> get(const std::string& name) override {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace gabbler::platform
