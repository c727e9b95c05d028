/*
 * Converts between texts and fixed-width, space-padded fields; spaces at a text's own end are lost
 * on reading back.
 */
#include "common/bytes.hpp"

#include <cstring>

namespace gabbler {

std::string padText(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void putText(uint8_t* p, std::string_view text, size_t width) {
  // Capped at `width`, so `width - n` below cannot wrap around.
  size_t n = text.size() < width ? text.size() : width;
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', width - n);
}

std::string getText(const uint8_t* p, size_t width) {
  size_t n = width;
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace gabbler
