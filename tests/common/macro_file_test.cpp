// GABBLER.MCD: the layout, the rules of a valid set, damaged files, the safe write, the new-key
// check and the key names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include "common/bytes.hpp"
#include "common/macro_file.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using test::TempDir;

// An extended key is two characters, a zero byte and the scan code. The count in the constructor
// matters, since the literal "\0" alone would give an empty string.
std::string ext(int scan) { return std::string(1, '\0') + char(scan); }

// Six bytes: a 16-bit count of macros and a 32-bit total. Both are free parameters, so a test can
// make them disagree with the records that follow.
std::string header(int count, int total) {
  std::string out;
  appendI16(out, int16_t(count));
  appendI32(out, total);
  return out;
}

// One byte each for the two lengths, then key and text without a terminator. Both lengths must
// stay at or below 255, because a larger one would lose its upper bits here.
std::string record(const std::string& key, const std::string& text) {
  return std::string(1, char(key.size())) + char(text.size()) + key + text;
}

// The macros are given out of order and must come out sorted by key. The extended key is first
// because its zero byte sorts before any letter.
TEST(MacroFile, LayoutIsByteExactAndSorted) {
  const std::vector<Macro> macros = {{"HI", "Hello there\r"}, {ext(59), "Bye"}, {"BRB", "Be right back"}};
  const std::string image = encodeMacroFile(macros);
  // The total counts the replacement texts alone: 3 for "Bye", 13 for "Be right back" and 12 for
  // "Hello there" with its CR make 28.
  EXPECT_EQ(image, header(3, 28) + record(ext(59), "Bye") + record("BRB", "Be right back") +
                       record("HI", "Hello there\r"));
  std::vector<Macro> read;
  ASSERT_EQ(decodeMacroFile(image, read), MacroFileProblem::ok);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].key, ext(59));
  EXPECT_EQ(read[1].replacement, "Be right back");
  EXPECT_EQ(read[2].key, "HI");
  EXPECT_EQ(encodeMacroFile(read), image);
}

// One damaged or valid image with the result expected from decodeMacroFile. For a refused image
// the count is 0.
struct FileCase {
  const char* name;
  std::string image;
  MacroFileProblem problem;
  size_t count;  // macros of a valid file
};
// GoogleTest finds this by its name and prints the case name in messages; without it the raw bytes
// of the struct would appear.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// A linear congruential generator with a fixed seed, so a failure can be repeated with the same
// bytes. The unsigned product wraps by definition, and the shift skips the low bits, which repeat
// after short cycles.
std::string garbage(size_t n) {
  std::string out;
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    out += char(x >> 16);
  }
  return out;
}

// Images that break one rule at a time, beside the valid limits. A file of just six bytes is an
// empty set even if its count says 5. Equal keys count as unsorted, since keys must strictly rise.
// "length past the end" announces 200 bytes (C8) where five follow. The key "A" plus a zero byte
// is broken because the scan code after the zero is missing. Strings with zero bytes inside carry
// an explicit length, or they would end at the first zero.
const FileCase fileCases[] = {
    {"empty file", "", MacroFileProblem::ok, 0},
    {"header only", header(0, 0), MacroFileProblem::ok, 0},
    {"header of six bytes counting macros", header(5, 10), MacroFileProblem::ok, 0},
    {"one macro", header(1, 1) + record("A", "b"), MacroFileProblem::ok, 1},
    {"longest lengths", header(1, 255) + record(std::string(255, 'K'), std::string(255, 'r')),
     MacroFileProblem::ok, 1},
    {"short record", header(1, 5) + record("AB", "hello").substr(0, 5), MacroFileProblem::shortRecord, 0},
    {"lengths without bytes", header(2, 2) + record("A", "b") + std::string("\x01", 1),
     MacroFileProblem::shortRecord, 0},
    {"zero key length", header(1, 1) + std::string("\x00\x01", 2) + "xy", MacroFileProblem::zeroLength, 0},
    {"zero replacement length", header(1, 0) + std::string("\x01\x00", 2) + "AB", MacroFileProblem::zeroLength, 0},
    {"length past the end", header(1, 200) + std::string("\x01\xC8", 2) + "Ahello", MacroFileProblem::shortRecord, 0},
    {"count larger than the file", header(30000, 1) + record("A", "b"), MacroFileProblem::shortRecord, 0},
    {"negative count", header(-1, 1) + record("A", "b"), MacroFileProblem::badCount, 0},
    {"bytes after the last record", header(1, 1) + record("A", "b") + "zz", MacroFileProblem::trailingBytes, 0},
    {"unsorted keys", header(2, 2) + record("B", "b") + record("A", "a"), MacroFileProblem::unsorted, 0},
    {"repeated key", header(2, 2) + record("A", "b") + record("A", "a"), MacroFileProblem::unsorted, 0},
    {"a key that starts another", header(2, 2) + record("AB", "b") + record("ABC", "a"),
     MacroFileProblem::keyInsideKey, 0},
    {"a key inside another", header(2, 2) + record("BC", "b") + record("XBCY", "a"),
     MacroFileProblem::keyInsideKey, 0},
    {"a key cut inside an extended key", header(1, 1) + record(std::string("A\0", 2), "b"),
     MacroFileProblem::brokenKey, 0},
    {"1 MB of garbage", garbage(1 << 20), MacroFileProblem::shortRecord, 0},
};

class MacroFileImages : public testing::TestWithParam<FileCase> {};

TEST_P(MacroFileImages, AreReadOrRefused) {
  const FileCase& c = GetParam();
  // Starts with one macro, so for a refused image the size check at the end proves that the old
  // content was dropped and not just left alone.
  std::vector<Macro> macros = {{"OLD", "kept only when valid"}};
  const MacroFileProblem problem = decodeMacroFile(c.image, macros);
  // Garbage fails on one rule or another; what matters is that it is refused.
  if (std::string(c.name) == "1 MB of garbage")
    EXPECT_NE(problem, MacroFileProblem::ok);
  else
    EXPECT_EQ(problem, c.problem);
  EXPECT_EQ(macros.size(), c.count);
}

INSTANTIATE_TEST_SUITE_P(MacroFile, MacroFileImages, testing::ValuesIn(fileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           // GoogleTest takes no blanks in test names, so only letters and digits
                           // are kept: "1 MB of garbage" becomes "1MBofgarbage". Case names must
                           // still differ after that.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The order is by bytes, so an extended key has to stand before "AB". A key may not occur anywhere
// inside another, in the middle ("B" in "ABC") or at the end ("A" after an extended key). Two
// extended keys share their zero byte, but neither contains the other.
TEST(MacroFile, SetRulesOverSortedMacros) {
  struct Case {
    std::vector<Macro> macros;
    MacroFileProblem problem;
  };
  const Case cases[] = {
      {{}, MacroFileProblem::ok},
      {{{"AB", "x"}, {"BA", "y"}, {ext(59), "z"}}, MacroFileProblem::unsorted},
      {{{ext(59), "z"}, {"AB", "x"}, {"BA", "y"}}, MacroFileProblem::ok},
      {{{"", "x"}}, MacroFileProblem::zeroLength},
      {{{"A", ""}}, MacroFileProblem::zeroLength},
      {{{"ABC", "x"}, {"B", "y"}}, MacroFileProblem::keyInsideKey},
      {{{ext(59) + "A", "x"}, {"A", "y"}}, MacroFileProblem::keyInsideKey},
      {{{ext(59), "x"}, {ext(60), "y"}}, MacroFileProblem::ok},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(macroSetProblem(cases[i].macros), cases[i].problem) << "case " << i;
}

TEST(MacroFile, ReadAndWriteRealFiles) {
  TempDir dir;
  platform::PosixFiles files;
  std::vector<Macro> macros;
  // Starts at -1 so that the check for 0 proves the reader set it. A missing file is an empty set
  // and no error.
  int error = -1;
  EXPECT_EQ(readMacroFile(files, dir.path(), macros, error), MacroFileProblem::ok);
  EXPECT_TRUE(macros.empty());
  EXPECT_EQ(error, 0);

  const std::vector<Macro> set = {{"ZZ", "sleepy"}, {"HI", "Hello"}};
  ASSERT_EQ(writeMacroFile(files, dir.path(), set), 0);
  // The set was passed in unsorted order; the file still equals the encoded form, because encoding
  // sorts.
  EXPECT_EQ(dir.read("GABBLER.MCD"), encodeMacroFile(set));
  EXPECT_FALSE(dir.exists("GABBLER.$M$"));
  ASSERT_EQ(readMacroFile(files, dir.path(), macros, error), MacroFileProblem::ok);
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[0].key, "HI");

  // A set that breaks the rules is never written: the file keeps the last good set.
  const std::vector<Macro> bad = {{"HI", "x"}, {"HIT", "y"}};
  EXPECT_NE(writeMacroFile(files, dir.path(), bad), 0);
  // 256 characters do not fit the one-byte length, so this key must be refused before the file is
  // touched.
  EXPECT_NE(writeMacroFile(files, dir.path(), {{std::string(256, 'K'), "x"}}), 0);
  EXPECT_EQ(dir.read("GABBLER.MCD"), encodeMacroFile(set));

  dir.write("GABBLER.MCD", header(1, 1) + std::string("\x00\x01", 2) + "xy");
  EXPECT_EQ(readMacroFile(files, dir.path(), macros, error), MacroFileProblem::zeroLength);
  // The vector still held the two macros of the last good read, so the refusal must have emptied
  // it.
  EXPECT_TRUE(macros.empty());
}

// A writer killed at any moment leaves either the old set or the new one, whole.
TEST(MacroFile, AKilledWriterNeverLeavesHalfAFile) {
  TempDir dir;
  platform::PosixFiles files;
  // The two sets differ in size, so the number of macros read back tells which one survived; a
  // mixture would show as another count or as a problem.
  std::vector<Macro> small, large;
  // Keys run from "K00000" to "K01999". They have equal length and differ, so none lies inside
  // another, and the set is large enough to keep the writer busy.
  for (int i = 0; i < 2000; ++i) {
    char key[16];
    snprintf(key, sizeof key, "K%05d", i);
    large.push_back({key, std::string(60, char('a' + i % 26))});
  }
  small.push_back({"ONE", "only one"});
  ASSERT_EQ(writeMacroFile(files, dir.path(), small), 0);
  // The waits grow from 20 to 48 milliseconds in steps of 7, so the kills fall at different points
  // of the writing. Later rounds also start from whatever the previous kill left in the directory.
  for (int round = 0; round < 5; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child loops until it is killed, so it cannot fall through into the rest of the test as a
    // second copy of it.
    if (child == 0) {
      platform::PosixFiles own;
      for (int i = 0;; ++i) writeMacroFile(own, dir.path(), i % 2 ? small : large);
    }
    usleep(useconds_t(20000 + round * 7000));
    kill(child, SIGKILL);
    // Waits until the child is really gone, so the read below does not race with a last write, and
    // no zombie process stays behind.
    waitpid(child, nullptr, 0);
    std::vector<Macro> read;
    int error = 0;
    ASSERT_EQ(readMacroFile(files, dir.path(), read, error), MacroFileProblem::ok) << "round " << round;
    EXPECT_TRUE(read.size() == 1 || read.size() == 2000) << read.size();
  }
}

// The result is 0 for a free key, the 1-based position for a key already in the table, or a code
// for a conflict. "ABC" gives 1 and no conflict although it lies within the entry "ABC": an equal
// key means redefining.
TEST(MacroFile, NewKeyCheck) {
  const std::vector<Macro> table = {{"ABC", "x"}, {"XY", "y"}, {ext(59), "z"}};
  struct Case {
    std::string key;
    int result;
  };
  const Case cases[] = {
      {"AB", newKey::partOfAnother},      // inside ABC
      {"BC", newKey::partOfAnother},
      {"ABCD", newKey::containsAnother},  // contains ABC
      {"QXYQ", newKey::containsAnother},
      {"ABC", 1},                         // redefines entry 1
      {"XY", 2},
      {ext(59), 3},
      {ext(60), 0},
      {"Q", 0},
      {"A" + ext(59), newKey::containsAnother},
  };
  for (const Case& c : cases) EXPECT_EQ(checkNewMacroKey(table, c.key), c.result) << c.key;
}

// The function keys do not form one range: F1 to F10 are 59 to 68, but F11 and F12 are 133 and
// 134, and the shifted and control sets have the same gap. Enter is named before the control
// letters, or code 13 would read as CTRL-M. An extended key without a name gives "[ALT-?]", a lone
// zero byte or unnamed control code "[?]", and other characters stand for themselves.
TEST(MacroFile, KeyNames) {
  struct Case {
    std::string key;
    std::string name;
  };
  const Case cases[] = {
      {ext(59), "[F1]"},        {ext(68), "[F10]"},       {ext(133), "[F11]"},
      {ext(134), "[F12]"},      {ext(84), "[SHIFT-F1]"},  {ext(93), "[SHIFT-F10]"},
      {ext(135), "[SHIFT-F11]"}, {ext(136), "[SHIFT-F12]"}, {ext(94), "[CTRL-F1]"},
      {ext(103), "[CTRL-F10]"}, {ext(137), "[CTRL-F11]"}, {ext(138), "[CTRL-F12]"},
      {ext(72), "[CRSR-UP]"},   {ext(80), "[CRSR-DW]"},   {ext(71), "[HOME]"},
      {ext(73), "[PG-UP]"},     {ext(81), "[PG-DW]"},     {ext(79), "[END]"},
      {ext(82), "[INSRT]"},     {ext(83), "[DEL]"},       {ext(16), "[ALT-Q]"},
      {ext(25), "[ALT-P]"},     {ext(30), "[ALT-A]"},     {ext(38), "[ALT-L]"},
      {ext(44), "[ALT-Z]"},     {ext(50), "[ALT-M]"},     {ext(75), "[ALT-?]"},
      {ext(126), "[ALT-?]"},    {"\x1b", "[ESC]"},        {" ", "[SPC]"},
      {"\r", "[ENTER]"},        {"\x01", "[CTRL-A]"},     {"\x1a", "[CTRL-Z]"},
      {std::string(1, '\0'), "[?]"}, {"\x1c", "[?]"},    {"!", "!"},
      {"a", "a"},               {"\xE1", "\xE1"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyName(c.key), c.name) << c.name;
}

// Key names are filled up to 35 columns: "[F1]" takes 4 and 31 blanks follow, "A[F2]B" takes 6 and
// 29 follow. A longer key is not cut; the replacement text then follows it without a gap. Blanks
// and CR in the text are shown by name, so they can be seen.
TEST(MacroFile, ListLine) {
  EXPECT_EQ(macroListLine({ext(59), "Hi there\r"}), "[F1]" + std::string(31, ' ') + "Hi[SPC]there[ENTER]");
  const std::string longKey(40, 'K');
  EXPECT_EQ(macroListLine({longKey, "x"}), longKey + "x");
  EXPECT_EQ(macroListLine({"A" + ext(60) + "B", ext(126) + "~"}),
            "A[F2]B" + std::string(29, ' ') + "[ALT-?]~");
}

}  // namespace
}  // namespace gabbler
