// Terminal key sequences to BIOS keys.
//
// The programs read the keyboard the way the BIOS delivered it: one byte for an ordinary
// key, byte 0 + scan code for an extended key. A terminal sends escape sequences (which
// differ between xterm, the Linux console and ANSI terminals) and UTF-8. The decoder
// turns the byte stream into BIOS keys; it is pure, so the console feeds it whatever the
// terminal sent and asks for keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace gabbler::platform {

class KeyDecoder {
 public:
  // `utf8`: bytes from 128 on are UTF-8 and are mapped to code page 437; otherwise each
  // byte is taken as it is.
  explicit KeyDecoder(bool utf8 = true);

  // Adds or replaces a sequence (for example the terminal's own sequences from terminfo).
  void addSequence(const std::string& sequence, const std::string& key);

  void feed(std::string_view bytes);
  bool pending() const { return !buffer_.empty(); }

  // The next complete key, or "" when none is complete yet. `inputQuiet` tells that no
  // more bytes came for a while: a lone ESC is then the ESC key, and the start of a
  // sequence that never finished is given up.
  std::string next(bool inputQuiet);

 private:
  std::string decodeEscape(bool inputQuiet);
  std::string decodeUtf8(bool inputQuiet);

  bool utf8_;
  std::string buffer_;
  std::map<std::string, std::string> sequences_;
};

// The BIOS ALT scan code of a letter or digit, 0 when the key has none.
uint8_t altScanCode(char c);

// Unicode to code page 437; 0 when the character has no place there.
uint8_t unicodeToCp437(char32_t u);

}  // namespace gabbler::platform
