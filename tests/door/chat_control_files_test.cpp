// GBFIXSUB.CTL and GBACCESS.CTL.
#include "door/session/chat_control_files.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using test::ExchangeFixture;

// With 20 chats the letters run from A to T, so "U" falls just outside. A later line for the same
// letter replaces the earlier one, a subject is cut to 40 characters, a tab separates as a blank
// does, and the ESC byte turns into "?".
TEST(FixedSubjects, LinesForChatsOfTheConfigurationOnly) {
  ExchangeFixture f(20, 4);
  f.door.config.chatCount = 20;
  f.door.settings.chatCount = 20;
  f.dir.write("GBFIXSUB.CTL",
              "A  Programming  \r\n"
              "\r\n"
              "B First\r\n"
              "B Second wins\n"
              "U Beyond the last chat\r\n"
              "c lower case is no letter\r\n"
              "D " +
                  std::string(50, 'x') +
                  "\r\n"
                  "E\tTabbed\x1B[2J\r\n");
  readFixedSubjects(f.door);
  const auto& s = f.door.session.fixedSubject;
  // The list has one entry for each configured chat, filled or not. A wrong size stops the test
  // here, before the indexing below could run past the end.
  ASSERT_EQ(s.size(), 20u);
  EXPECT_EQ(s[0], "Programming");
  EXPECT_EQ(s[1], "Second wins");
  EXPECT_EQ(s[2], "");
  EXPECT_EQ(s[3], std::string(40, 'x'));
  EXPECT_EQ(s[4], "Tabbed?[2J");
  EXPECT_EQ(f.console.lines.back(),
            "\xFE Reading Fixed Subjects from " + f.dir.path() + "GBFIXSUB.CTL");
}

// The stale entries show that the list is cleared even when there is nothing to read, so subjects
// of an earlier read cannot linger.
TEST(FixedSubjects, MissingFileMeansNoneAndNoLine) {
  ExchangeFixture f;
  f.door.session.fixedSubject = {"stale", "stale", "stale"};
  readFixedSubjects(f.door);
  EXPECT_EQ(f.door.session.fixedSubject, std::vector<std::string>(3, ""));
  EXPECT_TRUE(f.console.lines.empty());
}

TEST(FixedSubjects, FoundInAnyCase) {
  ExchangeFixture f;
  f.dir.write("gbfixsub.ctl", "C Lower-case file name\n");
  readFixedSubjects(f.door);
  EXPECT_EQ(f.door.session.fixedSubject[2], "Lower-case file name");
}

// Chats are numbered from 1, so 1 is "A" and 2 is "B". An expected 1 lets the caller in and 0
// refuses him.
struct AccessCase {
  const char* name;
  const char* file;
  int level;
  std::array<std::string, 4> userFlags;
  int chat;
  int expected;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class ChatAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(ChatAccess, Table) {
  const AccessCase& c = GetParam();
  ExchangeFixture f;
  f.door.config.sysopLevel = 1000;
  // An empty text writes no file at all, so the first row tests a missing file and not an empty
  // one.
  if (*c.file) f.dir.write("GBACCESS.CTL", c.file);
  f.door.session.securityLevel = c.level;
  f.door.session.userFlags = c.userFlags;
  EXPECT_EQ(checkChatAccess(f.door, c.chat), c.expected) << c.name;
}

// Flags come as four words of eight places, with "-" for a flag that is not set.
const std::array<std::string, 4> noFlags{"--------", "--------", "--------", "--------"};
const std::array<std::string, 4> setA1{"X-------", "--------", "--------", "--------"};
const std::array<std::string, 4> setA12{"XX------", "--------", "--------", "X-------"};
const std::array<std::string, 4> empty{"", "", "", ""};

// In "A 500" followed by "A 10", level 100 fails the first line, and the second, which has no
// flags, does not lift the refusal. The sysop level of 1000 passes any flag words but not a level
// of 2000. With three flag words instead of four only the level counts, so 200 against 100 gets
// in.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChatAccess,
    ::testing::Values(
        AccessCase{"no file", "", 0, noFlags, 1, 1},
        AccessCase{"other chat only", "B 500\r\n", 10, noFlags, 1, 1},
        AccessCase{"level too low", "A 500\r\n", 499, noFlags, 1, 0},
        AccessCase{"level met", "A 500\r\n", 500, noFlags, 1, 1},
        AccessCase{"earlier line denied, level-only line keeps it", "A 500\r\nA 10\r\n", 100,
                   noFlags, 1, 0},
        AccessCase{"flags missing", "B 100 XX------ -------- -------- X-------\r\n", 200, setA1, 2,
                   0},
        AccessCase{"flags present", "B 100 XX------ -------- -------- X-------\r\n", 200, setA12, 2,
                   1},
        AccessCase{"caller without flags", "B 100 XX------ -------- -------- X-------\r\n", 200,
                   empty, 2, 0},
        AccessCase{"sysop passes flags", "B 100 XX------ -------- -------- X-------\r\n", 1000,
                   empty, 2, 1},
        AccessCase{"sysop below a higher level", "B 2000\r\n", 1000, noFlags, 2, 0},
        AccessCase{"three words are no flags", "B 100 XX------ XX------ XX------\r\n", 200, noFlags,
                   2, 1},
        AccessCase{"lower-case letter is another chat", "a 500\r\n", 10, noFlags, 1, 1}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so blanks, commas
      // and hyphens are replaced.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The required flags come first and the caller's second. Flags beyond the required ones do no
// harm, so setA1 is met by setA12 but not the other way round.
TEST(CheckFlags, DifferentWordLengthsTellTheCallerToInformTheSysop) {
  ExchangeFixture f;
  EXPECT_EQ(checkFlags(f.door, setA12, empty), 0);
  EXPECT_NE(f.recording.sent.find("Flagstypes don't match, please inform sysop"),
            std::string::npos);
  // Cleared so that the last check covers only the two calls with equal word lengths, which must
  // send nothing.
  f.recording.sent.clear();
  EXPECT_EQ(checkFlags(f.door, setA12, setA1), 0);
  EXPECT_EQ(checkFlags(f.door, setA1, setA12), 1);
  EXPECT_EQ(f.recording.sent, "");
}

}  // namespace
}  // namespace gabbler
