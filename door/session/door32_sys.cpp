/*
 * Parses in stages: the bytes are cut into eleven trimmed views, the numeric lines are checked
 * against a table of ranges, and only then is the result filled. The first failure ends the parse
 * with its reason in `error`, so no half-filled result gets out. Names are copied into strings, so
 * the result does not depend on the input bytes staying alive.
 */
#include "door/session/door32_sys.hpp"

#include <vector>

namespace gabbler {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return goes here, which is why CR LF and LF files read alike.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A whole decimal number (an optional minus, then digits) within [low, high].
bool wholeNumber(std::string_view s, int64_t low, int64_t high, int64_t& value) {
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  // Also refuses a lone "-". Eighteen digits stay below the 64-bit limit, so the sum below cannot
  // overflow.
  if (s.empty() || s.size() > 18) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return value >= low && value <= high;
}

// Control characters become blanks: the names go to the log and to other callers.
std::string text(std::string_view s) {
  std::string out(s);
  // The cast matters where char is signed: bytes from 128 up would be negative there and be
  // blanked as control characters.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return out;
}

}  // namespace

std::optional<Door32Sys> parseDoor32Sys(std::string_view bytes, std::string& error) {
  constexpr size_t wanted = 11;
  if (bytes.size() > door32MaxFile) {
    error = "DOOR32.SYS is too large";
    return std::nullopt;
  }
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Stops at the eleventh line, so later ones are not even measured. A line feed at the very end
  // of the file adds no empty line.
  while (lines.size() < wanted && start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const bool last = end == std::string_view::npos;
    std::string_view line = bytes.substr(start, last ? std::string_view::npos : end - start);
    if (line.size() > door32MaxLine) {
      error = "DOOR32.SYS line " + std::to_string(lines.size() + 1) + " is too long";
      return std::nullopt;
    }
    lines.push_back(trimmed(line));
    if (last) break;
    start = end + 1;
  }
  if (lines.size() < wanted) {
    error = "DOOR32.SYS has " + std::to_string(lines.size()) + " lines, 11 needed";
    return std::nullopt;
  }
  Door32Sys d;
  // `line` counts from 1, as the error texts do; hence the minus one when indexing `lines`, and
  // twelve slots in `values` with slot 0 left unused.
  const struct {
    size_t line;
    int64_t low, high;
    const char* what;
  } numbers[] = {{1, 0, 2, "comm type (0, 1 or 2)"},
                 {2, -1, 2147483647, "comm handle"},
                 {3, 0, 2147483647, "speed"},
                 {5, 0, 2147483647, "user record number"},
                 {8, 0, 2147483647, "security level"},
                 {9, 0, 2147483647, "minutes left"},
                 {10, 0, 4, "emulation (0 to 4)"},
                 {11, 0, 254, "node number (0 to 254)"}};
  int64_t values[12] = {};
  for (const auto& n : numbers) {
    if (!wholeNumber(lines[n.line - 1], n.low, n.high, values[n.line])) {
      error = "DOOR32.SYS line " + std::to_string(n.line) + ": bad " + n.what;
      return std::nullopt;
    }
  }
  // The narrowing casts lose nothing, because the table has already held these values to small
  // ranges.
  d.commType = int(values[1]);
  d.handle = values[2];
  d.speed = values[3];
  d.bbsName = text(lines[3]);
  d.userNumber = values[5];
  d.realName = text(lines[5]);
  d.alias = text(lines[6]);
  d.securityLevel = values[8];
  d.minutesLeft = values[9];
  d.emulation = int(values[10]);
  d.node = int(values[11]);
  // One name is enough; the file is refused only when both are empty after trimming.
  if (d.realName.empty() && d.alias.empty()) {
    error = "DOOR32.SYS lines 6 and 7: no name";
    return std::nullopt;
  }
  return d;
}

}  // namespace gabbler
