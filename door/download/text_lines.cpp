/*
 * Splits a file into lines while reading it in 4096-byte pieces. A line that spans two pieces
 * stays in `line`, and its cut mark in `cut`, until the line feed arrives; the callback's answer
 * then decides whether reading goes on.
 */
#include "door/download/text_lines.hpp"

namespace gabbler {

using namespace platform;

int readTextLines(Files& files, const std::string& path, Share share,
                  const std::function<bool(const std::string&)>& each) {
  Handle h = noHandle;
  const int error = files.open(path, Access::read, share, openExisting, h);
  if (error != dosError::none) return error;
  std::string line;
  bool cut = false;  // the current line passed longestTextLine
  char buffer[4096];
  int64_t position = 0;
  bool going = true;
  while (going) {
    size_t got = 0;
    if (files.read(h, position, buffer, sizeof buffer, got) != dosError::none || got == 0) break;
    position += int64_t(got);
    for (size_t i = 0; i < got && going; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        going = each(line);
        line.clear();
        cut = false;
      } else if (!cut) {
        line += c == '\t' ? ' ' : c;
        if (line.size() > longestTextLine) {
          line.resize(longestTextLine);
          cut = true;
        }
      }
    }
  }
  // Text after the last line feed is a line too; a file ending in a line feed gives no extra empty
  // one.
  if (going && !line.empty()) {
    if (line.back() == '\r') line.pop_back();
    each(line);
  }
  files.close(h);
  return dosError::none;
}

}  // namespace gabbler
