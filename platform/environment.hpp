// The environment seam: environment variables, as the DOS environment gave them.
#pragma once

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

}  // namespace gabbler::platform
