/*
 * Helpers that need only the Files interface or plain strings: reading a whole file, cutting text
 * into lines and matching DOS wildcards.
 */
#include "platform/files.hpp"

#include <cctype>

namespace gabbler::platform {

int readWholeFile(Files& files, const std::string& path, std::string& content) {
  content.clear();
  Handle h = noHandle;
  int err = files.open(path, Access::read, Share::denyNone, openExisting, h);
  if (err) return err;
  char buffer[8192];
  int64_t position = 0;
  while (true) {
    size_t got = 0;
    err = files.read(h, position, buffer, sizeof buffer, got);
    // A read of 0 bytes is the end of the file. After an error, content keeps what arrived before
    // it.
    if (err || got == 0) break;
    content.append(buffer, got);
    position += int64_t(got);
  }
  files.close(h);
  return err;
}

std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    // Skipped so that CR LF ends one line, not two. A lone CR also ends a line: "a\rb" gives "a"
    // and "b".
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

namespace {

char fold(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// Glob of one name part: "*" any run, "?" one character or nothing.
bool globMatch(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      ++p;
      // Tries every tail of the name, the empty one included, until the rest of the pattern fits.
      for (const char* rest = n;; ++rest) {
        if (globMatch(p, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (*p == '?') {
      ++p;
      // Tries using up a character first; otherwise "AB?" can still match "AB".
      if (*n && globMatch(p, n + 1)) return true;
      continue;  // "?" may also match nothing
    }
    if (fold(*p) != fold(*n)) return false;
    ++p;
    ++n;
  }
  return *n == 0;
}

}  // namespace

bool dosWildcardMatch(const std::string& pattern, const std::string& name) {
  size_t pdot = pattern.rfind('.');
  if (pdot == std::string::npos) return globMatch(pattern.c_str(), name.c_str());
  size_t ndot = name.rfind('.');
  std::string nbase = ndot == std::string::npos ? name : name.substr(0, ndot);
  // A name without a dot gets an empty extension, so "*.*" matches "README" but "*.TXT" does not.
  std::string next = ndot == std::string::npos ? "" : name.substr(ndot + 1);
  return globMatch(pattern.substr(0, pdot).c_str(), nbase.c_str()) &&
         globMatch(pattern.substr(pdot + 1).c_str(), next.c_str());
}

}  // namespace gabbler::platform
