// The environment seam: environment variables, as the DOS environment gave them.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace gabbler::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) = 0;
};

class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) override;
};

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
