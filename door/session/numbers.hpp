// Numbers from outside text (command line, drop files, user records) narrowed into the
// session's fields without wrapping: a value too large for its field sticks at the limit.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "common/text.hpp"

namespace gabbler {

template <class T>
T saturate(int64_t v) {
  if (v < int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v > int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(v);
}

inline int16_t number16(std::string_view s) { return saturate<int16_t>(numberPrefix(s)); }

// Minutes from outside text as seconds: limited before the multiplication, so that no
// number, however long, can overflow.
inline int32_t minutesToSeconds(std::string_view s) {
  constexpr int64_t most = std::numeric_limits<int32_t>::max() / 60 + 1;
  const int64_t minutes = numberPrefix(s);
  return saturate<int32_t>((minutes > most ? most : minutes < -most ? -most : minutes) * 60);
}
inline int32_t number32(std::string_view s) { return saturate<int32_t>(numberPrefix(s)); }

}  // namespace gabbler
