/*
 * Turns the front of the caller's pending bytes into one key as the door reads it, and converts
 * between UTF-8 and code page 437. The key reader asks bytesToDecide how much to gather, then
 * normalizeKeyFront rewrites that front in place. Both take character lengths from sequenceLength,
 * so a change there moves both together. No state is kept between calls: an incomplete character
 * stays in the caller's string until more arrives.
 */
#include "door/serial/caller_keys.hpp"

#include <utility>

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"

namespace gabbler {

namespace {

constexpr char esc = 27;
constexpr char del = 127;
constexpr char backspace = 8;

// xterm-family forms and the ANSI-BBS form the door knows (Home ESC [ H, End ESC [ K).
const std::pair<std::string_view, std::string_view> xtermKeys[] = {
    {"\x1bOA", "\x1b[A"}, {"\x1bOB", "\x1b[B"}, {"\x1bOC", "\x1b[C"}, {"\x1bOD", "\x1b[D"},
    {"\x1bOH", "\x1b[H"}, {"\x1bOF", "\x1b[K"}, {"\x1b[F", "\x1b[K"}, {"\x1b[1~", "\x1b[H"},
    {"\x1b[7~", "\x1b[H"}, {"\x1b[4~", "\x1b[K"}, {"\x1b[8~", "\x1b[K"},
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 character led by `lead`, 0 when it cannot lead one.
size_t sequenceLength(unsigned char lead) {
  // C0 and C1 could only lead overlong forms and F5 upward would pass U+10FFFF, so they give 0, as
  // continuation bytes and ASCII do.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
bool secondByteValid(unsigned char lead, unsigned char second) {
  if (!continuation(second)) return false;
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

// Needs 2 to 4 bytes, with the length already matched to the lead: E2 82 AC gives 0x2000 + 0x80 +
// 0x2C = U+20AC.
char32_t decode(std::string_view s) {
  const auto b = [&](size_t i) { return char32_t(static_cast<unsigned char>(s[i])); };
  switch (s.size()) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Three bytes are the longest form written, enough for code page 437, whose characters all lie
// below U+10000.
void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

}  // namespace

unsigned char utf8CharacterToCp437(std::string_view character) {
  const size_t length = character.empty() ? 0 : sequenceLength(static_cast<unsigned char>(character[0]));
  if (length == 0 || character.size() != length) return 0;
  const char32_t u = decode(character);
  // This glyph sits at 127, which the test for 128 and up below would turn into 0.
  if (u == 0x2302) return 127;
  const uint8_t b = platform::unicodeToCp437(u);
  return b >= 128 ? b : 0;
}

std::string cp437ToUtf8Text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 127)
      out += ch;
    else
      appendUtf8(out, platform::cp437ToUnicode(c));
  }
  return out;
}

size_t bytesToDecide(std::string_view pending, bool utf8) {
  if (pending.empty()) return 1;
  const auto c = static_cast<unsigned char>(pending[0]);
  if (pending[0] == esc) {
    if (pending.size() < 2) return 2;
    if (pending[1] != 'O' && pending[1] != '[') return 2;
    if (pending.size() < 3) return 3;
    // A digit after ESC [ may start a form such as ESC [ 1 ~, which takes four bytes; ESC [ A is
    // settled at three.
    return pending[1] == '[' && pending[2] >= '0' && pending[2] <= '9' ? 4 : 3;
  }
  if (utf8 && c >= 128) {
    const size_t length = sequenceLength(c);
    return length ? length : 1;
  }
  return 1;
}

KeyFront normalizeKeyFront(std::string& pending, bool utf8) {
  while (!pending.empty()) {
    const auto c = static_cast<unsigned char>(pending[0]);
    if (pending[0] == del) {
      pending[0] = backspace;
      return KeyFront::ready;
    }
    if (pending[0] == esc) {
      for (const auto& [from, to] : xtermKeys)
        if (std::string_view(pending).substr(0, from.size()) == from) {
          // The new form still begins with ESC; the key reader hands it on one byte per call.
          pending.replace(0, from.size(), to);
          break;
        }
      return KeyFront::ready;
    }
    if (c < 128 || !utf8) return KeyFront::ready;
    const size_t length = sequenceLength(c);
    bool valid = length > 0;
    // Checks just the bytes that are here, so a wrong one is found without waiting: C3 41 loses C3
    // and then gives A.
    for (size_t i = 1; valid && i < length && i < pending.size(); ++i) {
      const auto next = static_cast<unsigned char>(pending[i]);
      valid = i == 1 ? secondByteValid(c, next) : continuation(next);
    }
    if (!valid) {
      pending.erase(0, 1);  // not a character: dropped, the next byte is looked at afresh
      continue;
    }
    if (pending.size() < length) return KeyFront::needMore;
    const unsigned char cp437 = utf8CharacterToCp437(std::string_view(pending).substr(0, length));
    pending.replace(0, length, 1, cp437 ? char(cp437) : '?');
    return KeyFront::ready;
  }
  // Reached with nothing pending, at the start or after dropping bytes, so ready does not promise
  // a byte.
  return KeyFront::ready;
}

}  // namespace gabbler
