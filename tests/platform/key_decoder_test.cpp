// Terminal key sequences to BIOS keys.
#include <gtest/gtest.h>

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"

namespace gabbler::platform {
namespace {

std::string ext(uint8_t code) { return extendedKey(code); }

// All keys the bytes give once the input has gone quiet.
std::vector<std::string> decodeAll(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  decoder.feed(bytes);
  std::vector<std::string> keys;
  // Passing true says that no more input will follow, so an unfinished sequence is given out as
  // keys and not held back. The loop ends at the first empty result.
  for (std::string k = decoder.next(true); !k.empty(); k = decoder.next(true)) keys.push_back(k);
  return keys;
}

TEST(KeyDecoder, SequencesOfTheUsualTerminals) {
  struct Case {
    const char* bytes;
    std::vector<std::string> keys;
  };
  // Some literals are split, as in "\x1b" "d", because a hexadecimal escape takes in every hex
  // digit after it and would swallow the letter.
  const Case cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
      {"\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(71), ext(79), ext(82), ext(83), ext(73), ext(81)}},
      {"\x1b[L", {ext(82)}},                                 // ANSI.SYS Insert
      {"\x1bOP\x1b[11~\x1b[[A\x1b[21~", {ext(59), ext(59), ext(59), ext(68)}},
      {"\x1b[1;5A\x1b[3;2~", {ext(72), ext(83)}},           // modifiers are ignored
      {"\x1b[99~x", {"x"}},                                 // unknown sequences vanish whole
      {"\x7f\x08\r\n", {"\b", "\b", "\r", "\r"}},
      {"\x1b" "d\x1b" "D\x1bh\x1b" "1", {ext(32), ext(32), ext(35), ext(120)}},  // ALT keys
      {"\x1b", {"\x1b"}},
      {"\x1b\x1b", {"\x1b", "\x1b"}},
      {"\x1bO", {ext(24)}},                                 // ALT-O, not a sequence start
      {"\xc3\xa9\xe2\x94\x80\xc2\xa3", {"\x82", "\xc4", "\x9c"}},  // é, ─, £ in code page 437
      {"\xe2\x82\xac" "a", {"a"}},                          // € has no place there
      {"abc", {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.bytes;
  // Without UTF-8 the byte passes through unchanged; in UTF-8 0xE9 would open a three-byte
  // character and wait for the rest.
  EXPECT_EQ(decodeAll("\xe9", false), std::vector<std::string>{"\xe9"});
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.next(false), "") << "an ESC alone may start a sequence";
  decoder.feed("[");
  EXPECT_EQ(decoder.next(false), "");
  decoder.feed("A");
  EXPECT_EQ(decoder.next(false), ext(72));
  // 0xC3 is the first half of a two-byte character and must be kept across calls. With 0xA9 it
  // makes é, which is 0x82 in code page 437.
  decoder.feed("\xc3");
  EXPECT_EQ(decoder.next(false), "");
  decoder.feed("\xa9");
  EXPECT_EQ(decoder.next(false), "\x82");
  decoder.feed("\x1b[");
  EXPECT_EQ(decoder.next(false), "");
  EXPECT_EQ(decoder.next(true), "\x1b") << "a sequence that never finished gives ESC";
  // Just the ESC was taken out before; the rest of the broken sequence stays queued and comes out
  // as ordinary keys.
  EXPECT_EQ(decoder.next(true), "[");
}

TEST(KeyDecoder, TerminalSequencesTakePrecedence) {
  KeyDecoder decoder;
  // The added sequence has the same form as the unknown ones that are dropped whole, so it has to
  // be recognised before that rule applies.
  decoder.addSequence("\x1b[G", ext(81));  // an SCO console's PgDn
  decoder.feed("\x1b[G");
  EXPECT_EQ(decoder.next(true), ext(81));
}

TEST(KeyDecoder, AltScanCodes) {
  EXPECT_EQ(altScanCode('r'), 19);
  EXPECT_EQ(altScanCode('I'), 23);
  EXPECT_EQ(altScanCode('j'), 36);
  EXPECT_EQ(altScanCode('m'), 50);
  EXPECT_EQ(altScanCode('0'), 129);
  // 0 means that the character has no ALT key here. Letters give the same code in either case.
  EXPECT_EQ(altScanCode('-'), 0);
}

}  // namespace
}  // namespace gabbler::platform
