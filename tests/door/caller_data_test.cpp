// The caller's data from the drop files, the name rules and the defaults of a local
// session.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "door/session/caller_data.hpp"
#include "door/session/checks.hpp"
#include "door/session/log.hpp"
#include "tests/session_support.hpp"

namespace gabbler {
namespace {

using test::DoorFixture;

// Every line gets its own CR LF, the last one too. An empty string therefore becomes a blank line
// that still holds its place, which matters because the drop files are read by line position.
std::string crlf(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// One row of the name rules: text is what deriveName gets, first and last are the two parts it
// must leave in the session.
struct NameCase {
  const char* text;
  const char* first;
  const char* last;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NameRules : public ::testing::TestWithParam<NameCase> {};

// A blank anywhere decides the split, and an underscore counts only when there is no blank. "JOHN
// SMITH_JR" has both, so it is cut at the blank and the underscore stays in the last name.
TEST_P(NameRules, SplitAtFirstBlankElseUnderscore) {
  DoorFixture f;
  deriveName(f.door, std::string(GetParam().text));
  EXPECT_EQ(f.door.session.firstName, GetParam().first);
  EXPECT_EQ(f.door.session.lastName, GetParam().last);
}

// The row "john van dyke" shows two rules at once: only the first blank splits, and only the first
// letter of the last name is raised, giving "john" and "Van dyke". A single word leaves the last
// name empty, and empty text gives two empty names.
INSTANTIATE_TEST_SUITE_P(CallerData, NameRules,
                         ::testing::Values(NameCase{"JOHN_SMITH", "JOHN", "SMITH"},
                                           NameCase{"JOHN SMITH_JR", "JOHN", "SMITH_JR"},
                                           NameCase{"JOHN", "JOHN", ""},
                                           NameCase{"john van dyke", "john", "Van dyke"},
                                           NameCase{"", "", ""}));

// With handles on, the handle goes through the same split as a name and the text passed in is
// ignored. The blanks around "  dark knight  " have to go first, or the split would fall on a
// leading blank and leave the first name empty.
TEST(CallerData, HandleReplacesTheNameWhenHandlesAreOn) {
  DoorFixture f;
  f.door.session.handle = "  dark knight  ";
  deriveName(f.door, std::string("JOHN SMITH"));
  EXPECT_EQ(f.door.session.firstName, "JOHN");  // handles off: the name text
  f.door.session.useHandlesSwitch = true;
  deriveName(f.door, std::string("JOHN SMITH"));
  EXPECT_EQ(f.door.session.firstName, "dark");
  EXPECT_EQ(f.door.session.lastName, "Knight");
}

TEST(CallerData, GabblerDefGivesEveryField) {
  DoorFixture f;
  f.dir.write("GABBLER1.DEF",
              crlf({"JOHN_SMITH", "  Springfield ", "3", "2", "19200", "30", "45", "150", "ON",
                    "OFF", "2048", "100", "300", "4", "900", "12", "5", "3", "X-------",
                    "-X------", "--X-----", "---X----", "ignored line 23"}));
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  readCallerData(f.door);
  const SessionState& s = f.door.session;
  EXPECT_TRUE(s.callerDataFound);
  EXPECT_FALSE(s.recordRead);
  EXPECT_EQ(s.firstName, "JOHN");
  EXPECT_EQ(s.lastName, "SMITH");
  // The full name keeps the underscore as it stood in the file; only the first and last names come
  // from the split.
  EXPECT_EQ(s.fullName, "JOHN_SMITH");
  EXPECT_EQ(s.city, "Springfield");
  EXPECT_EQ(s.lineNumber, 3);
  EXPECT_EQ(s.lineText, "3");
  EXPECT_EQ(s.commPort, 2);
  EXPECT_EQ(s.commPortText, "2");
  EXPECT_EQ(s.commSpeed, 19200);
  EXPECT_EQ(s.speedText, "19200");
  EXPECT_EQ(s.userScreenLines, 30);
  // The file gives minutes and the session counts seconds: 45 becomes 2700.
  EXPECT_EQ(s.timeLeft, 45 * 60);
  EXPECT_EQ(s.securityLevel, 150);
  EXPECT_EQ(s.terminalMode, TerminalMode::ansi);
  EXPECT_EQ(s.dailyKbLimit, 2048);
  EXPECT_EQ(s.kbToday, 100);
  EXPECT_EQ(s.uploadKb, 300);
  EXPECT_EQ(s.uploadsCount, 4);
  EXPECT_EQ(s.downloadKb, 900);
  EXPECT_EQ(s.downloadsCount, 12);
  EXPECT_EQ(s.kbRatio, 5);
  EXPECT_EQ(s.fileRatio, 3);
  EXPECT_EQ(s.userFlags[0], "X-------");
  EXPECT_EQ(s.userFlags[3], "---X----");
  // Checking the last console line also shows that nothing else is reported after the file is
  // named.
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "Reading " + (f.dir / "GABBLER1.DEF"));
  // A remote caller's drop file is gone after reading.
  EXPECT_FALSE(f.dir.exists("GABBLER1.DEF"));
}

// The fourth line is blank, and a blank port must not overwrite what was set before the read. Both
// terminal switches are ON here, and Avatar wins over ANSI.
TEST(CallerData, GabblerDefWithoutPortKeepsTheCommandLinePort) {
  DoorFixture f;
  f.dir.write("GABBLER1.DEF", crlf({"JOHN SMITH", "Town", "1", "", "2400", "24", "10", "5", "ON", "ON"}));
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  // Number and text are set together, in the state the command line would leave them before the
  // drop file is read.
  f.door.session.commPort = 3;
  f.door.session.commPortText = "3";
  readCallerData(f.door);
  EXPECT_EQ(f.door.session.commPort, 3);
  EXPECT_EQ(f.door.session.terminalMode, TerminalMode::avatar);
}

TEST(CallerData, DorinfoNamesAndHandle) {
  for (bool handles : {false, true}) {
    DoorFixture f;
    // Handles are turned on through the configuration here, while the earlier test uses the
    // session's own switch.
    f.door.config.useHandles = handles ? 1 : 0;
    f.dir.write("DORINFO1.DEF", crlf({"MY BBS", "DARK", "KNIGHT", "COM2", "2400 BAUD,N,8,1", " 0",
                                      "JOHN", "smith", "Springfield", "2", "100", "60"}));
    f.door.session.dropFileDorinfo = f.dir / "DORINFO1.DEF";
    readCallerData(f.door);
    const SessionState& s = f.door.session;
    EXPECT_EQ(s.firstName, handles ? "DARK" : "JOHN");
    EXPECT_EQ(s.lastName, handles ? "KNIGHT" : "Smith");
    // The handle is stored even when handles are off; the setting only decides which name is shown
    // as first and last.
    EXPECT_EQ(s.handle, "DARK KNIGHT");
    EXPECT_EQ(s.fullName, "JOHN smith");
    EXPECT_EQ(s.commPort, 2);
    EXPECT_EQ(s.commSpeed, 2400);
    // Only the leading digits of "2400 BAUD,N,8,1" count, for the text as well as for the number.
    EXPECT_EQ(s.speedText, "2400");
    EXPECT_EQ(s.city, "Springfield");
    EXPECT_EQ(s.terminalMode, TerminalMode::avatar);
    EXPECT_EQ(s.securityLevel, 100);
    EXPECT_EQ(s.timeLeft, 3600);
  }
}

// BBSes name the port "COM1:"; the digit is the port whatever follows it.
TEST(CallerData, DoorSysPortIsItsDigit) {
  // "COM" without a digit gives port 0, the same as "COM0:".
  for (const auto& [text, port] : {std::pair<const char*, int>{"COM1:", 1}, {"COM2", 2}, {"COM0:", 0}, {"COM", 0}}) {
    DoorFixture f;
    f.dir.write("DOOR.SYS", crlf({"JOHN SMITH", text, "38400 BPS", "25", "1"}));
    f.door.session.dropFileDoorSys = f.dir / "DOOR.SYS";
    readCallerData(f.door);
    EXPECT_EQ(f.door.session.commPort, port) << text;
  }
}

TEST(CallerData, DoorSysFiveLinesFoundCaseInsensitively) {
  DoorFixture f;
  // Written in lower case by the BBS, asked for in upper case.
  f.dir.write("door.sys", crlf({"JOHN SMITH", "COM1", "38400 BPS", "25", "1", "not read"}));
  f.door.session.dropFileDoorSys = f.dir / "DOOR.SYS";
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  f.door.session.dropFileDorinfo = f.dir / "DORINFO1.DEF";
  // An empty GABBLER1.DEF counts as absent.
  f.dir.write("GABBLER1.DEF", "");
  readCallerData(f.door);
  const SessionState& s = f.door.session;
  EXPECT_EQ(s.firstName, "JOHN");
  EXPECT_EQ(s.lastName, "SMITH");
  EXPECT_EQ(s.commPort, 1);
  EXPECT_EQ(s.commSpeed, 38400);
  EXPECT_EQ(s.timeLeft, 1500);
  EXPECT_EQ(s.terminalMode, TerminalMode::ansi);
  // The file goes under the name it really has on disk, while the empty GABBLER1.DEF, which gave
  // no data, is left alone.
  EXPECT_FALSE(f.dir.exists("door.sys"));
  EXPECT_TRUE(f.dir.exists("GABBLER1.DEF"));
}

// Port and speed are both 0, which makes the session local. The removal checked for a remote
// caller must not happen here.
TEST(CallerData, LocalSessionKeepsItsDropFile) {
  DoorFixture f;
  f.dir.write("DORINFO1.DEF", crlf({"BBS", "", "", "COM0", "0 BAUD", "", "JOHN", "SMITH"}));
  f.door.session.dropFileDorinfo = f.dir / "DORINFO1.DEF";
  readCallerData(f.door);
  EXPECT_EQ(f.door.session.commSpeed, 0);
  EXPECT_TRUE(f.dir.exists("DORINFO1.DEF"));
}

// The sysop's defaults depend on GABBLER_SYSOP_CONSOLE, which the fixture's environment holds; the
// next test erases it.
TEST(CallerData, NoSourceGivesTheSysopLocally) {
  DoorFixture f;
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  f.door.session.dropFileDorinfo = f.dir / "DORINFO1.DEF";
  f.door.session.dropFileDoorSys = f.dir / "DOOR.SYS";
  // Set to true beforehand so that the check at the end sees it being switched off.
  f.door.settings.useKbRatio = true;
  f.door.config.sysopLevel = 32000;
  readCallerData(f.door);
  const SessionState& s = f.door.session;
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "No Userdatafile (gabbler1.def, dorinfo1.def...) found");
  EXPECT_FALSE(s.callerDataFound);
  EXPECT_EQ(s.firstName, "The");
  EXPECT_EQ(s.lastName, "Sysop");
  EXPECT_EQ(s.city, "Local Terminal");
  EXPECT_EQ(s.securityLevel, 32000);
  EXPECT_EQ(s.timeLeft, 7200);
  EXPECT_EQ(s.dailyKbLimit, -1);
  EXPECT_FALSE(f.door.settings.useKbRatio);
}

// A local session the sysop did not opt into may be a BBS's caller on a misread drop file:
// he is not made the sysop (the start-up then stops on the missing name).
TEST(CallerData, NoSourceAndNoSysopConsoleGivesNoDefaults) {
  DoorFixture f;
  f.environment.values.erase("GABBLER_SYSOP_CONSOLE");
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  f.door.session.dropFileDorinfo = f.dir / "DORINFO1.DEF";
  f.door.session.dropFileDoorSys = f.dir / "DOOR.SYS";
  f.door.config.sysopLevel = 32000;
  readCallerData(f.door);
  const SessionState& s = f.door.session;
  EXPECT_EQ(f.console.lines.back(),
            bulletPrefix + "Local session without caller data: set GABBLER_SYSOP_CONSOLE=1 at the console");
  EXPECT_EQ(s.firstName, "");
  EXPECT_EQ(s.lastName, "");
  // The configured sysop level is 32000, so a 0 here proves that it was not handed out.
  EXPECT_EQ(s.securityLevel, 0);
  EXPECT_EQ(s.timeLeft, -1);
}

// The console variable is still set in this fixture. It is the port and speed of a remote line
// that keep the caller from becoming the sysop.
TEST(CallerData, RemoteCallerWithoutDataGetsNoDefaults) {
  DoorFixture f;
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  f.door.session.commPort = 1;
  f.door.session.commSpeed = 2400;
  readCallerData(f.door);
  EXPECT_EQ(f.door.session.firstName, "");
  EXPECT_EQ(f.door.session.lastName, "");
}

// The first half covers length, the second control bytes and a number too large for its type.
TEST(CallerData, LongAndBinaryLinesAreBounded) {
  DoorFixture f;
  std::string name(100000, 'A');
  name += " B";
  std::string binary = "JO";
  // The NUL is appended on its own because appending a string literal would stop at it.
  binary += '\0';
  binary += "HN\x1B[2J\x07 SMI\xFFTH";
  // First file: one enormous line, then a name with control bytes, in DOOR.SYS.
  f.dir.write("GABBLER1.DEF", name + "\r\n" + std::string(5000, '\xFE') + "\r\n");
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  readCallerData(f.door);
  EXPECT_EQ(f.door.session.firstName.size(), 255u);  // the line was cut where it was read
  EXPECT_EQ(f.door.session.city.size(), 255u);

  DoorFixture g;
  // The fourth line is the time left, far below what an int holds; the second has a control byte
  // where the port digit belongs.
  g.dir.write("DOOR.SYS", binary + "\r\nCOM\x01\r\n\xFF\xFF\r\n-99999999999999999999\r\n\x1A\r\n");
  g.door.session.dropFileDoorSys = g.dir / "DOOR.SYS";
  readCallerData(g.door);
  // Control bytes never reach the log or a terminal; code page 437 letters stay.
  const std::string both = g.door.session.firstName + g.door.session.lastName;
  // The cast is needed where char is signed: 0xFF would compare as -1 and fail although it is
  // allowed.
  for (char c : both) EXPECT_GE(static_cast<unsigned char>(c), 32);
  EXPECT_NE(both.find("SMI\xFFTH"), std::string::npos);
  EXPECT_EQ(g.door.session.commPort, 0);
  // Minutes turned into seconds must stop at the smallest int instead of wrapping round. It is
  // written as a difference because 2147483648 itself does not fit an int.
  EXPECT_EQ(g.door.session.timeLeft, -2147483647 - 1);
}

}  // namespace
}  // namespace gabbler
