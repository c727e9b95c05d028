/*
 * Turns text into one single-quoted shell word; empty text gives ''.
 */
#include "platform/shell.hpp"

namespace gabbler::platform {

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // No escape works inside single quotes, so the quote is closed and reopened: it's becomes
    // 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

}  // namespace gabbler::platform
