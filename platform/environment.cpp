/*
 * Looks up process environment variables, keeping an unset name (nullopt) apart from an empty
 * value.
 */
#include "platform/environment.hpp"

#include <cstdlib>

namespace gabbler::platform {

std::optional<std::string> PosixEnvironment::get(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace gabbler::platform
