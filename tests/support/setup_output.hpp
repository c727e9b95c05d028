// What the real gbsetup prints, as its end-to-end tests read it.
#pragma once

#include <string>
#include <vector>

#include "platform/console.hpp"

namespace gabbler::test {

// A line the setup starts with its bullet (code page 437 254), as the terminal gets it.
inline std::string bulletLine(const std::string& text) {
  return platform::cp437ToUtf8(std::string(1, char(254)) + text);
}

// The first line of every run.
inline const std::string detection = bulletLine(" DOS Time-Slicing support detected and used");

// The output split at its line ends (no empty line after the last one).
inline std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace gabbler::test
