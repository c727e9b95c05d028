/*
 * Text helpers that keep no state: they take views or references and return a new string, a bool
 * or a number, leaving the input untouched. Trimming, padding and number reading treat only the
 * space as blank, so tabs and line ends count as ordinary characters. Widths and positions are
 * counted in bytes.
 */
#include "common/text.hpp"

#include <limits>

namespace gabbler {

std::string trimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

std::string trimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string trim(std::string_view s) { return trimLeft(trimRight(s)); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty search text is found at every position without moving pos on, so the loop below would
  // never end.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // The search goes on behind the match in the source, so inserted text is not searched again:
    // replacing "a" by "aa" ends.
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string padRight(std::string_view s, size_t width) {
  std::string out(s);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string padLeft(std::string_view s, size_t width) {
  if (s.size() >= width) return std::string(s);
  return std::string(width - s.size(), ' ') + std::string(s);
}

std::string cut(std::string_view s, size_t width) { return std::string(s.substr(0, width)); }

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool startsWith(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && s.substr(0, head.size()) == head;
}

int64_t numberPrefix(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  // A value below this limit can take one more digit without overflow. Once v reaches it, further
  // digits are passed over and v keeps its value.
  constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10 - 1;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (v < limit) v = v * 10 + (s[i] - '0');
    ++i;
  }
  return negative ? -v : v;
}

std::string decimal(int64_t v) { return std::to_string(v); }

std::string twoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string monthName(int month) {
  static constexpr std::string_view table = "JanFebMarAprMaiJunJulAugSepOctNovDec";
  if (month < 1 || month > 12) return "???";
  // Three letters per month: month 3 starts at 6 and gives "Mar".
  return std::string(table.substr(size_t(3 * month - 3), 3));
}

std::string withSlash(const std::string& directory) {
  return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

}  // namespace gabbler
