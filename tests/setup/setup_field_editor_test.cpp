// The setup's input field editor, as a table of key sequences and results.
#include <gtest/gtest.h>

#include <ostream>

#include "setup/field_editor.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using namespace test::keys;
using test::KeyRuns;

// Types key sequences into editField and checks the value, the caret and the cursor it leaves
// behind. Each row of the table becomes one run of the parameterized test: the script waits for
// the prompt, types the keys, notes the caret's column and only then sends Enter. The separate
// tests below cover what the table cannot express: ESC as a way out, fields too long for the
// screen, and keys typed too early. The last test checks fieldNumber, which turns an answer into a
// number.
struct EditCase {
  const char* name;
  std::string value;
  int maxLength;
  CharClass charClass;
  KeyRuns keys;          // typed before Enter
  std::string expected;  // the value after Enter
  // Columns count from 1, so the caret stands at 8 plus the number of characters before it: after
  // the three of "abc" that is column 11.
  int caretColumn;       // where the "^" stands before Enter (0: not checked)
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The prompt "Field: " takes columns 1 to 7, so the field starts in column 8.
const EditCase editCases[] = {
    {"overwrite at the start", "hello", 10, CharClass::text, {"J"}, "Jello", 9},
    {"End then append", "ab", 10, CharClass::text, {end, "c"}, "abc", 11},
    {"insert mode", "abc", 10, CharClass::text, {insert, "X"}, "Xabc", 9},
    {"insert into a full field", "abc", 3, CharClass::text, {insert, "X"}, "abc", 8},
    {"overwrite a full field at its end", "abc", 3, CharClass::text, {end, "XY"}, "abX", 11},
    {"Backspace", "abc", 10, CharClass::text, {end, backspace}, "ab", 10},
    {"Backspace at the first position", "abc", 10, CharClass::text, {backspace}, "abc", 8},
    {"Del", "abc", 10, CharClass::text, {right, del}, "ac", 9},
    {"Right stops after the end", "ab", 10, CharClass::text, {right, right, right, right, "c"}, "abc", 11},
    {"Right stops at the field's last place", "abc", 3, CharClass::text, {right, right, right, right}, "abc", 10},
    {"Left stops at the start", "ab", 10, CharClass::text, {left, left, "X"}, "Xb", 9},
    {"Home", "abc", 10, CharClass::text, {end, home, "X"}, "Xbc", 9},
    {"End of a full field", "abc", 3, CharClass::text, {end}, "abc", 10},
    {"digits refuse letters", "", 10, CharClass::digits, {"a1b2.-"}, "12.-", 12},
    {"letters keep the case typed", "", 10, CharClass::letters, {"ab1.-_Z"}, "ab.-_Z", 14},
    {"text refuses what its set lacks", "", 20, CharClass::text, {"a@b$c<d|e~f"}, "abcdef", 14},
    {"text takes its symbols", "", 30, CharClass::text, {"/\\#+_:;%',*()[]!?&\""}, "/\\#+_:;%',*()[]!?&\"", 27},
    {"code page 437 letters are refused", "", 10, CharClass::text, {"\x82" "a"}, "a", 9},
    {"blanks are trimmed", "", 10, CharClass::text, {"  hi  "}, "hi", 14},
    {"ESC is ignored elsewhere", "abc", 10, CharClass::text, {escape}, "abc", 8},
    {"other keys are ignored", "abc", 10, CharClass::text, {"\t", platform::extendedKey(59)}, "abc", 8},
};

class EditField : public ::testing::TestWithParam<EditCase> {};

// A field with room lets the caret stand one place after the text; in a full one End and Right
// stop on the last place. With "abc" in 3 places, End gives column 10, X replaces the c and moves
// the caret to 11, and Y is refused because no place is left.
TEST_P(EditField, KeysGiveTheValue) {
  const EditCase& c = GetParam();
  test::SetupFixture f;
  gabbler::Setup s = f.pageSetup(defaultConfiguration(f.dir.path()));
  int caret = -1;
  // The steps are only queued here and play while editField waits for keys. Enter is a step of its
  // own because the caret is erased when the field ends, so its column must be taken before.
  f.script.then("Field: ", c.keys)
      .check([&] {
        const std::string below = f.console.rowText(11);
        // find() counts from 0, columns from 1. Without a caret npos becomes -1 and the result 0,
        // which is no column.
        caret = int(below.find('^')) + 1;
      })
      .then("", {enter});
  s.screen.row = 10;
  s.screen.column = 1;
  std::string value = c.value;
  editField(s, "Field: ", value, c.maxLength, c.charClass);
  EXPECT_EQ(value, c.expected) << c.name;
  if (c.caretColumn) {
    EXPECT_EQ(caret, c.caretColumn) << c.name;
  }
  // This holds for the ESC row too, since editField's last argument is left out here.
  EXPECT_FALSE(s.escapePressed);
  EXPECT_EQ(f.console.rowText(11).find('^'), std::string::npos) << "the caret is erased";
  EXPECT_EQ(s.screen.row, 12);
  EXPECT_EQ(s.screen.column, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, EditField, ::testing::ValuesIn(editCases));

TEST(EditFieldRules, EscapeEndsTheExchangeDirectoryField) {
  test::SetupFixture f;
  gabbler::Setup s = f.pageSetup(defaultConfiguration(f.dir.path()));
  f.script.then("Path: ", {"x", escape});
  s.screen.row = 15;
  std::string value = "/old/";
  // The last argument lets ESC end the field, so the script needs no Enter. The value is emptied:
  // neither the old path nor the typed x survives.
  editField(s, "Path: ", value, 40, CharClass::text, true);
  EXPECT_EQ(value, "");
  EXPECT_TRUE(s.escapePressed);
}

TEST(EditFieldRules, LongFieldsAreCutToEndByColumn79) {
  struct Case {
    std::string prompt;
    int maxLength;
    int expectedLength;
  };
  const Case cases[] = {
      {"Name to address 'sysop' messages to : ", 45, 41},
      {"Specify path and name of GBFILES.CTL alike: ", 40, 35},
      {"Shell-7 from text: ", 60, 60},
  };
  for (const Case& c : cases) {
    test::SetupFixture f;
    gabbler::Setup s = f.pageSetup(defaultConfiguration(f.dir.path()));
    // The value already fills the field, so End stands on the last place. The first y replaces the
    // x there and the other nine are refused.
    f.script.then(c.prompt, {end, "yyyyyyyyyy", enter});
    s.screen.row = 17;
    std::string value(size_t(c.maxLength), 'x');
    editField(s, c.prompt, value, c.maxLength, CharClass::text);
    // A prompt of 38 characters leaves 79 - 38 = 41 places, so 45 x are cut to 41 and the last
    // becomes y. The third prompt has 19, and 19 + 60 is exactly 79: nothing is cut.
    EXPECT_EQ(value, std::string(size_t(c.expectedLength - 1), 'x') + "y") << c.prompt;
    const int fieldEnd = int(c.prompt.size()) + c.expectedLength;
    EXPECT_EQ(fieldEnd, 79) << c.prompt;
    EXPECT_EQ(f.console.cell(17, fieldEnd).attr, 0x1F) << "field in white on blue";
    EXPECT_EQ(f.console.cell(17, fieldEnd + 1).ch, ' ');
  }
}

TEST(EditFieldRules, KeysTypedBeforeTheQuestionAreDiscarded) {
  test::SetupFixture f;
  gabbler::Setup s = f.pageSetup(defaultConfiguration(f.dir.path()));
  // If these keys were kept, they would answer the question with "junk" and end the field before
  // the script typed anything.
  f.console.type("junk\r");
  f.script.then("Field: ", {"ok", enter});
  s.screen.row = 10;
  std::string value;
  editField(s, "Field: ", value, 10, CharClass::text);
  EXPECT_EQ(value, "ok");
}

// Blanks are skipped, and reading ends at the first character that cannot go on with the number:
// "12-3" gives 12, "5.9" gives 5 without rounding, and "--5" ends before a digit and gives 0.
TEST(FieldNumber, ReadsAnswersLikeTheSetup) {
  const std::pair<const char*, int64_t> cases[] = {
      {"", 0},     {"5", 5},       {"5.9", 5},    {"-5", -5},      {"1 2", 12},
      {"--5", 0},  {"12-3", 12},   {"  7", 7},    {"99999", 99999}, {"-", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(fieldNumber(text), value) << text;
}

}  // namespace
}  // namespace gabbler
