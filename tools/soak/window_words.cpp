#include "tools/soak/window_words.hpp"

#include <cstdlib>
#include <vector>

namespace gabbler::soak {

namespace {

// The number of one of his words; -1 for anything else.
int numberOf(const std::string& word, const std::string& id) {
  if (word.size() < id.size() + 1 || word.compare(0, id.size(), id) != 0) return -1;
  for (size_t i = id.size(); i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return -1;
  return std::atoi(word.c_str() + id.size());
}

// A killed door's last space never left it, so his next door's first word follows his last
// one without a space ("ab23ab25"): such a run of his words is read as its words.
std::vector<std::string> ownWords(const std::string& token, const std::string& id) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = token.find(id, id.size()); at != std::string::npos; at = token.find(id, at + id.size())) {
    parts.push_back(token.substr(from, at - from));
    from = at;
  }
  parts.push_back(token.substr(from));
  for (const std::string& part : parts)
    if (numberOf(part, id) < 0) return {token};
  return parts;
}

}  // namespace

WindowWords readWindowWords(const std::vector<std::string>& rows, const std::string& id, int columns) {
  std::vector<std::string> shown;
  for (const std::string& row : rows) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < row.size()) {
      const size_t end = row.find(' ', at);
      const std::string word = row.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? row.size() : end + 1;
      if (!word.empty()) words.push_back(word);
    }
    if (!words.empty() && int(row.size()) >= columns) words.pop_back();
    for (const std::string& word : words)
      if (word.back() != '_')
        for (const std::string& part : ownWords(word, id)) shown.push_back(part);
  }
  WindowWords result;
  for (const std::string& word : shown) {
    const int n = numberOf(word, id);
    if (n >= 0) result.numbers.push_back(n);
  }
  // The last one may be the start of the word after the one before it.
  const size_t count = result.numbers.size();
  if (count >= 2) {
    const int before = result.numbers[count - 2];
    const std::string next = std::to_string(before + 1);
    const std::string digits = std::to_string(result.numbers.back());
    if (result.numbers.back() != before + 1 && digits.size() < next.size() && next.compare(0, digits.size(), digits) == 0)
      result.numbers.pop_back();
  }
  for (size_t i = 1; i < result.numbers.size(); ++i)
    if (result.numbers[i] != result.numbers[i - 1] + 1) result.outOfOrder.push_back({result.numbers[i], result.numbers[i - 1]});
  if (!result.numbers.empty()) result.last = result.numbers.back();
  return result;
}

}  // namespace gabbler::soak
