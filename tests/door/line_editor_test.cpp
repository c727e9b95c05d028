// The one-line editor: character zones, backspace, the length limit, the first letter in
// upper case, and the field as the caller sees it.
#include <gtest/gtest.h>

#include <ostream>

#include "common/text.hpp"
#include "door/screen/input.hpp"
#include "platform/clock.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::ScriptedSession;

struct LineCase {
  const char* name;
  int zone;
  int maxLength;
  std::string typed;
  std::string answer;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase lineCases[] = {
    {"digits only", zone::digits, 5, "a1b2\b3\r", "13"},
    {"first letter up, the rest as typed", zone::general, 40, "hello World\r", "Hello World"},
    {"full field ignores keys until backspace", zone::general, 3, "abcd\b\bxyz\r", "Axy"},
    {"backspace on nothing", zone::text, 10, "\b\bok\r", "Ok"},
    {"escape and control keys ignored", zone::general, 10, "\x1b" "o\tk\r", "Ok"},
    {"blanks kept outside the chat screen", zone::general, 10, "ab  \r", "Ab  "},
    {"empty answer", zone::general, 10, "\r", ""},
    {"code 127 from the caller is backspace", zone::general, 10, "ab\x7f\r", "A"},
    {"code page characters need an extra zone", zone::general, 10, "a\x82\r", "A"},
};

class ReadLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, TakesWhatTheZoneAllows) {
  const LineCase& c = GetParam();
  ScriptedSession f;
  f.then("", c.typed);
  std::string answer;
  f.run([&] { answer = readLine(f.door, "Prompt : ", c.maxLength, c.zone, 5); });
  EXPECT_EQ(answer, c.answer);
  EXPECT_TRUE(f.finished());
  EXPECT_FALSE(f.door.input.lineInputActive);
  EXPECT_EQ(f.screen.rowTrimmed(5), trimRight("Prompt : " + c.answer));
}

INSTANTIATE_TEST_SUITE_P(LineEditor, ReadLine, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST(LineEditor, ExtraZonesOfTheConfigurationAreAcceptedInEveryZone) {
  ScriptedSession f;
  f.door.config.charZone1Below = 127;  // 128 to 255
  f.door.config.charZone1Above = 256;
  f.then("", "1\x82" "a\r");
  std::string answer;
  f.run([&] { answer = readLine(f.door, "N: ", 5, zone::digits, 3); });
  EXPECT_EQ(answer, "1\x82");
}

TEST(LineEditor, AllUpperCaseOnceWhenAsked) {
  ScriptedSession f;
  f.then("", "file.zip\r").then("", "next\r");
  std::string first, second;
  f.run([&] {
    first = readLine(f.door, "File: ", 20, zone::general, 5, true);
    second = readLine(f.door, "File: ", 20, zone::general, 5);
  });
  EXPECT_EQ(first, "FILE.ZIP");
  EXPECT_EQ(second, "Next");
}

TEST(LineEditor, TrailingBlanksGoInTheChatScreen) {
  ScriptedSession f;
  f.door.windows.chatScreenUp = true;
  f.then("", "ab  \r");
  std::string answer;
  f.run([&] { answer = readLine(f.door, "Subject : ", 10, zone::text, 5); });
  EXPECT_EQ(answer, "Ab");
}

TEST(LineEditor, TheFieldIsBlueAndTheCursorStandsAfterThePrompt) {
  ScriptedSession f;
  f.then("", "x");
  f.check([&] {
    f.feed();
    const auto& s = f.screen;
    EXPECT_EQ(s.rowTrimmed(7), "Name : X");
    EXPECT_EQ(s.cell(7, 1).fg, 15);
    EXPECT_EQ(s.cell(7, 8).bg, 1);       // the answer on the blue field
    EXPECT_TRUE(s.cell(7, 13).reverse);  // the field goes on after the answer, 6 wide
    EXPECT_FALSE(s.cell(7, 14).reverse);
    EXPECT_EQ(s.cursor(), (caller::Position{7, 9}));
  });
  f.then("", "\r");
  f.run([&] { readLine(f.door, "Name : ", 6, zone::general, 7); });
  EXPECT_TRUE(f.finished());
}

TEST(LineEditor, AnAsciiCallerGetsTwoLineEndsAndNoField) {
  ScriptedSession f(0);
  f.then("", "ok\r");
  const size_t from = f.mark();
  f.run([&] { readLine(f.door, "Name : ", 6, zone::general, 7); });
  EXPECT_EQ(f.sentSince(from), "\r\n\r\nName : Ok");
}

// Whoever draws while the caller types (other members' text, events) clears the
// undisturbed mark; the editor then puts the cursor back into its field, in its colour.
TEST(LineEditor, CursorGoesBackToTheFieldAfterOthersDrew) {
  ScriptedSession f;
  f.then("", "ab");
  size_t before = 0;
  f.check([&] {
    before = f.mark();
    f.door.input.inputUndisturbed = false;  // as the text poll does when it draws
  });
  f.then("", "\r");
  f.run([&] { readLine(f.door, "Name : ", 6, zone::general, 7); });
  EXPECT_EQ(f.sentSince(before).substr(0, 17), "\x1b[7;10f\x1b[7;37;44m");
}

TEST(LineEditor, ALostCarrierEndsTheEditorAndTheDoor) {
  ScriptedSession f;
  f.then("", "ab");  // then the caller hangs up
  EXPECT_EQ(f.run([&] { readLine(f.door, "Name : ", 6, zone::general, 7); }), 0);
  EXPECT_EQ(f.door.session.exitReason, ExitReason::carrierLost);
}

}  // namespace
}  // namespace gabbler
