// DOOR32.SYS as Linux BBS packages write it: the parser's table of good and broken files.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/session/door32_sys.hpp"

namespace gabbler {
namespace {

// Builds DOOR32.SYS contents in memory and checks what parseDoor32Sys makes of them: a filled
// result, or none and a message naming the trouble. file() ends every line, the last one too, with
// the chosen line end, and the sample built with it serves both the field-by-field test and some
// table rows. withLine() changes a single line of a good file, so a failing row points at that
// line. The last test looks at how control characters in a name are cleaned.
std::string file(std::initializer_list<std::string> lines, const char* end = "\r\n") {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

// The eleven lines in file order: comm type, handle, speed, BBS name, user number, real name,
// alias, security level, minutes left, emulation and node.
const std::string mystic =
    file({"2", "5", "38400", "Mystic BBS", "12", "Jane Doe", "jdoe", "100", "45", "1", "3"});

TEST(Door32Sys, ReadsEveryLine) {
  std::string error;
  const auto d = parseDoor32Sys(mystic, error);
  // Must be an ASSERT: the lines below dereference d, which is undefined when the parser returned
  // nothing.
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->commType, 2);
  EXPECT_EQ(d->handle, 5);
  EXPECT_EQ(d->speed, 38400);
  EXPECT_EQ(d->bbsName, "Mystic BBS");
  EXPECT_EQ(d->userNumber, 12);
  EXPECT_EQ(d->realName, "Jane Doe");
  EXPECT_EQ(d->alias, "jdoe");
  EXPECT_EQ(d->securityLevel, 100);
  EXPECT_EQ(d->minutesLeft, 45);
  EXPECT_EQ(d->emulation, 1);
  EXPECT_EQ(d->node, 3);
}

// errorPart is looked at only when ok is false, so the good rows leave it empty.
struct Door32Case {
  const char* label;
  std::string bytes;
  bool ok;
  const char* errorPart;  // a part of the message naming what is wrong
};
void PrintTo(const Door32Case& c, std::ostream* os) { *os << c.label; }

class Door32Table : public ::testing::TestWithParam<Door32Case> {};

TEST_P(Door32Table, AcceptsOrNamesTheLine) {
  std::string error;
  const auto d = parseDoor32Sys(GetParam().bytes, error);
  EXPECT_EQ(bool(d), GetParam().ok) << error;
  if (!GetParam().ok) {
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
  }
}

// n counts from 1 as the messages do and must be 1 to 11, since the array index is not checked. An
// empty value still leaves its line in place, so the file keeps eleven lines.
std::string withLine(size_t n, const std::string& value) {
  std::string lines[11] = {"2", "5", "38400", "BBS", "1", "Jane Doe", "jdoe", "100", "45", "1", "3"};
  lines[n - 1] = value;
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Labels become test names, so they must be unique and use only letters, digits and underscores.
// Some rows mark a border: an empty real name passes as long as the alias is there, but with both
// empty the file is refused; a handle of -1 passes while a speed of -300 does not; a twelfth line
// is ignored while a file of ten is refused.
INSTANTIATE_TEST_SUITE_P(
    Door32Sys, Door32Table,
    ::testing::Values(
        Door32Case{"bare_LF_lines", file({"2", "5", "0", "B", "1", "N", "A", "1", "1", "0", "1"}, "\n"), true, ""},
        Door32Case{"no_line_end_at_the_end", mystic.substr(0, mystic.size() - 2), true, ""},
        Door32Case{"blanks_around_numbers", withLine(3, "  19200 "), true, ""},
        Door32Case{"lines_after_the_eleventh", mystic + "extra\r\n", true, ""},
        Door32Case{"handle_minus_one", withLine(2, "-1"), true, ""},
        Door32Case{"local_comm_type", withLine(1, "0"), true, ""},
        Door32Case{"alias_only", withLine(6, ""), true, ""},
        Door32Case{"empty_file", "", false, "0 lines"},
        Door32Case{"ten_lines", file({"2", "5", "38400", "B", "1", "N", "A", "1", "1", "1"}), false, "10 lines"},
        Door32Case{"comm_type_3", withLine(1, "3"), false, "line 1"},
        Door32Case{"text_in_handle", withLine(2, "five"), false, "line 2"},
        Door32Case{"negative_speed", withLine(3, "-300"), false, "line 3"},
        Door32Case{"speed_with_text", withLine(3, "38400 BAUD"), false, "line 3"},
        Door32Case{"huge_number", withLine(8, "99999999999999999999"), false, "line 8"},
        Door32Case{"minutes_empty", withLine(9, ""), false, "line 9"},
        Door32Case{"emulation_5", withLine(10, "5"), false, "line 10"},
        Door32Case{"node_255", withLine(11, "255"), false, "line 11"},
        Door32Case{"no_name_at_all", file({"2", "5", "1", "B", "1", "", "", "1", "1", "1", "1"}), false, "no name"},
        Door32Case{"megabyte_line", withLine(6, std::string(1 << 20, 'x')), false, "too"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Door32Sys, ControlCharactersInNamesBecomeBlanks) {
  std::string error;
  const auto d = parseDoor32Sys(withLine(6, std::string("Jane\x1b[2JDoe")), error);
  ASSERT_TRUE(d) << error;
  // Only the escape byte turns into a blank; the printable rest of the sequence, "[2J", stays in
  // the name.
  EXPECT_EQ(d->realName, "Jane [2JDoe");
}

}  // namespace
}  // namespace gabbler
