#include "platform/key_decoder.hpp"

#include <unordered_map>

#include "platform/console.hpp"

namespace gabbler::platform {

namespace {

constexpr char esc = 0x1B;

// Sequences of the terminals a sysop is likely to sit at: xterm and its kin (both cursor
// modes), the Linux console, rxvt, and ANSI terminals that speak the DOS ANSI.SYS keys.
const std::pair<const char*, uint8_t> defaultSequences[] = {
    {"\x1b[A", scan::up},        {"\x1b[B", scan::down},     {"\x1b[C", scan::right},
    {"\x1b[D", scan::left},      {"\x1bOA", scan::up},       {"\x1bOB", scan::down},
    {"\x1bOC", scan::right},     {"\x1bOD", scan::left},     {"\x1b[H", scan::home},
    {"\x1b[F", scan::end},       {"\x1bOH", scan::home},     {"\x1bOF", scan::end},
    {"\x1b[1~", scan::home},     {"\x1b[4~", scan::end},     {"\x1b[7~", scan::home},
    {"\x1b[8~", scan::end},      {"\x1b[2~", scan::insert},  {"\x1b[3~", scan::del},
    {"\x1b[5~", scan::pageUp},   {"\x1b[6~", scan::pageDown}, {"\x1b[L", scan::insert},
    {"\x1bOP", 59},              {"\x1bOQ", 60},             {"\x1bOR", 61},
    {"\x1bOS", 62},              {"\x1b[11~", 59},           {"\x1b[12~", 60},
    {"\x1b[13~", 61},            {"\x1b[14~", 62},           {"\x1b[15~", 63},
    {"\x1b[17~", 64},            {"\x1b[18~", 65},           {"\x1b[19~", 66},
    {"\x1b[20~", 67},            {"\x1b[21~", 68},           {"\x1b[23~", 133},
    {"\x1b[24~", 134},           {"\x1b[[A", 59},            {"\x1b[[B", 60},
    {"\x1b[[C", 61},             {"\x1b[[D", 62},            {"\x1b[[E", 63},
};

bool isCsiParameter(char c) { return c >= 0x20 && c <= 0x3F; }
bool isCsiFinal(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {
  for (const auto& [sequence, code] : defaultSequences) sequences_[sequence] = extendedKey(code);
  sequences_["\x1bOM"] = "\r";  // keypad Enter in application mode
}

void KeyDecoder::addSequence(const std::string& sequence, const std::string& key) {
  if (sequence.size() >= 2 && sequence[0] == esc) sequences_[sequence] = key;
}

void KeyDecoder::feed(std::string_view bytes) { buffer_.append(bytes); }

std::string KeyDecoder::next(bool inputQuiet) {
  while (!buffer_.empty()) {
    const size_t before = buffer_.size();
    const unsigned char b = static_cast<unsigned char>(buffer_[0]);
    std::string key;
    if (b == esc) {
      key = decodeEscape(inputQuiet);
    } else if (b == 0x7F || b == 0x08) {
      buffer_.erase(0, 1);
      key = "\b";
    } else if (b == '\n') {
      buffer_.erase(0, 1);
      key = "\r";
    } else if (utf8_ && b >= 0x80) {
      key = decodeUtf8(inputQuiet);
    } else {
      buffer_.erase(0, 1);
      key = std::string(1, char(b));
    }
    if (!key.empty()) return key;
    // Untouched buffer: an incomplete sequence waits for more bytes. Otherwise something
    // without a key was dropped; go on with the rest.
    if (buffer_.size() == before) return {};
  }
  return {};
}

std::string KeyDecoder::decodeEscape(bool inputQuiet) {
  // Known sequences first: the longest one the buffer starts with, unless a longer one
  // may still arrive.
  std::string best;
  bool longerPossible = false;
  for (const auto& [sequence, key] : sequences_) {
    if (buffer_.compare(0, sequence.size(), sequence) == 0 && sequence.size() > best.size())
      best = sequence;
    else if (sequence.size() > buffer_.size() && sequence.compare(0, buffer_.size(), buffer_) == 0)
      longerPossible = true;
  }
  if (longerPossible && !inputQuiet) return {};
  if (!best.empty()) {
    buffer_.erase(0, best.size());
    return sequences_[best];
  }
  if (buffer_.size() == 1) {
    if (!inputQuiet) return {};
    buffer_.erase(0, 1);
    return std::string(1, esc);
  }
  const char second = buffer_[1];
  if (second == '[' || second == 'O') {
    // A control sequence we have no name for: find its end, try it without modifier
    // parameters (ESC [ 1 ; 5 A is Ctrl-Up), else drop it whole.
    size_t i = 2;
    while (i < buffer_.size() && isCsiParameter(buffer_[i])) ++i;
    if (i >= buffer_.size() || !isCsiFinal(buffer_[i])) {
      if (i >= buffer_.size() && !inputQuiet) return {};
      if (buffer_.size() == 2 && second == 'O') {  // ALT-O, not the start of a sequence
        buffer_.erase(0, 2);
        return extendedKey(altScanCode('O'));
      }
      buffer_.erase(0, 1);  // never completed: the ESC key, then the rest as typed
      return std::string(1, esc);
    }
    const std::string parameters = buffer_.substr(2, i - 2);
    const char final = buffer_[i];
    buffer_.erase(0, i + 1);
    std::string plain = std::string{esc, second};
    const size_t semicolon = parameters.find(';');
    if (final == '~')
      plain += parameters.substr(0, semicolon) + "~";
    else
      plain += final;
    auto found = sequences_.find(plain);
    return found == sequences_.end() ? std::string() : found->second;
  }
  if (uint8_t alt = altScanCode(second)) {
    buffer_.erase(0, 2);
    return extendedKey(alt);
  }
  buffer_.erase(0, 1);
  return std::string(1, esc);
}

std::string KeyDecoder::decodeUtf8(bool inputQuiet) {
  const unsigned char lead = static_cast<unsigned char>(buffer_[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1) {  // a stray continuation byte
    buffer_.erase(0, 1);
    return {};
  }
  if (buffer_.size() < length) {
    if (inputQuiet) buffer_.erase(0, 1);
    return {};
  }
  char32_t u = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer_[i]);
    if ((c & 0xC0) != 0x80) {
      buffer_.erase(0, i);
      return {};
    }
    u = (u << 6) | (c & 0x3F);
  }
  buffer_.erase(0, length);
  const uint8_t b = unicodeToCp437(u);
  return b ? std::string(1, char(b)) : std::string();
}

uint8_t altScanCode(char c) {
  static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const uint8_t firsts[] = {16, 30, 44};
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (int r = 0; r < 3; ++r)
    for (const char* p = rows[r]; *p; ++p)
      if (*p == c) return uint8_t(firsts[r] + (p - rows[r]));
  if (c >= '1' && c <= '9') return uint8_t(120 + (c - '1'));
  if (c == '0') return 129;
  return 0;
}

uint8_t unicodeToCp437(char32_t u) {
  if (u < 0x80) return uint8_t(u);
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> t;
    for (int c = 128; c < 256; ++c) t.emplace(cp437ToUnicode(uint8_t(c)), uint8_t(c));
    return t;
  }();
  auto found = table.find(u);
  return found == table.end() ? 0 : found->second;
}

}  // namespace gabbler::platform
