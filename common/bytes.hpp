// Little-endian values and space-padded texts inside byte buffers.
// On-disk records are encoded and decoded through these helpers only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gabbler {

inline uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int16_t getI16(const uint8_t* p) { return int16_t(getU16(p)); }
inline uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t getI32(const uint8_t* p) { return int32_t(getU32(p)); }

inline void putU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void putI16(uint8_t* p, int16_t v) { putU16(p, uint16_t(v)); }
inline void putU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void putI32(uint8_t* p, int32_t v) { putU32(p, uint32_t(v)); }

// Appending forms, for writers that build a file in a std::string.
inline void appendI16(std::string& out, int16_t v) {
  uint8_t b[2];
  putI16(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}
inline void appendI32(std::string& out, int32_t v) {
  uint8_t b[4];
  putI32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

// Text padded with spaces (or cut) to exactly `width` bytes.
std::string padText(std::string_view text, size_t width);
// Writes `text` space-padded to `width` at p.
void putText(uint8_t* p, std::string_view text, size_t width);
// Reads a `width`-byte text field and removes trailing spaces.
std::string getText(const uint8_t* p, size_t width);

}  // namespace gabbler
