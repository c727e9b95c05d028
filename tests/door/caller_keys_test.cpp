// Keys as today's terminals send them, and the UTF-8 translation of code page 437.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/serial/caller_keys.hpp"

namespace gabbler {
namespace {

// Codes from 127 up have glyphs outside ASCII, so each must become at least two bytes and come
// back as the same single byte, both through the direct lookup and through the key reader.
TEST(Utf8Translation, EveryCodeRoundTrips) {
  for (int c = 0; c < 256; ++c) {
    const std::string byte(1, char(c));
    const std::string utf8 = cp437ToUtf8Text(byte);
    if (c < 127) {
      EXPECT_EQ(utf8, byte) << c;  // ASCII and the control codes pass unchanged
      continue;
    }
    EXPECT_GE(utf8.size(), 2u) << c;
    EXPECT_EQ(int(utf8CharacterToCp437(utf8)), c) << c;
    // normalizeKeyFront rewrites its argument in place, so it works on a copy. For code 127 the
    // glyph must come back as byte 127, not as the backspace that a raw DEL becomes in the table
    // below.
    std::string pending = utf8;
    EXPECT_EQ(normalizeKeyFront(pending, true), KeyFront::ready);
    EXPECT_EQ(pending, byte) << c;
  }
}

TEST(Utf8Translation, BoxLettersAndAnsiSequences) {
  EXPECT_EQ(cp437ToUtf8Text("\x1b[1;33m\xc9\xcd\xbb caf\x82"), "\x1b[1;33m╔═╗ café");
}

// The input and the expected front are std::string, and front is compared with the whole buffer,
// so bytes behind the first key must survive untouched.
struct KeyCase {
  const char* label;
  std::string in;
  bool utf8;
  std::string front;  // the bytes after normalizing (all of them)
  KeyFront result;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

class CallerKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CallerKeys, FrontAsTheDoorReadsIt) {
  std::string pending = GetParam().in;
  EXPECT_EQ(normalizeKeyFront(pending, GetParam().utf8), GetParam().result);
  EXPECT_EQ(pending, GetParam().front);
}

// Invalid UTF-8 is dropped up to the next usable byte, but a valid character without a code
// becomes "?". The smiley is the glyph of code 1, which would act as a control code, so it becomes
// "?" too. An unfinished character stays in the buffer with needMore. The last row shows that
// ready can come with an empty buffer. Literals such as "\x7f" "a" are split because the hex
// escape would otherwise take in the "a".
INSTANTIATE_TEST_SUITE_P(
    Keys, CallerKeys,
    ::testing::Values(
        KeyCase{"del_is_backspace", "\x7f" "a", false, "\x08" "a", KeyFront::ready},
        KeyCase{"ansi_cursor_up_stays", "\x1b[A", false, "\x1b[A", KeyFront::ready},
        KeyCase{"xterm_application_up", "\x1bOA", false, "\x1b[A", KeyFront::ready},
        KeyCase{"xterm_application_left", "\x1bODx", false, "\x1b[Dx", KeyFront::ready},
        KeyCase{"xterm_home", "\x1bOH", false, "\x1b[H", KeyFront::ready},
        KeyCase{"xterm_end", "\x1b[F", false, "\x1b[K", KeyFront::ready},
        KeyCase{"vt_home", "\x1b[1~", false, "\x1b[H", KeyFront::ready},
        KeyCase{"vt_end", "\x1b[4~", false, "\x1b[K", KeyFront::ready},
        KeyCase{"lone_esc", "\x1b", false, "\x1b", KeyFront::ready},
        KeyCase{"esc_then_o_alone", "\x1bO", false, "\x1bO", KeyFront::ready},
        KeyCase{"cp437_byte_without_utf8", "\x82", false, "\x82", KeyFront::ready},
        KeyCase{"e_acute", "\xc3\xa9z", true, "\x82z", KeyFront::ready},
        KeyCase{"half_character_waits", "\xe2\x95", true, "\xe2\x95", KeyFront::needMore},
        KeyCase{"no_glyph_is_question_mark", "\xe2\x82\xac", true, "?", KeyFront::ready},
        KeyCase{"emoji_is_question_mark", "\xf0\x9f\x98\x80", true, "?", KeyFront::ready},
        KeyCase{"smiley_is_no_control_code", "\xe2\x98\xba", true, "?", KeyFront::ready},
        KeyCase{"lone_continuation_dropped", "\x80\x80" "a", true, "a", KeyFront::ready},
        KeyCase{"overlong_dropped", "\xc0\xafz", true, "z", KeyFront::ready},
        KeyCase{"surrogate_dropped", "\xed\xa0\x80z", true, "z", KeyFront::ready},
        KeyCase{"broken_sequence_dropped", "\xe2" "a", true, "a", KeyFront::ready},
        KeyCase{"all_invalid", "\xff\xfe", true, "", KeyFront::ready}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace gabbler
