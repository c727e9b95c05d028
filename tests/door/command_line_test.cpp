// The door's switches: what each one sets, the case rule and bad numbers.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "door/session/command_line.hpp"
#include "door/session/log.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

// Feeds command tails to parseCommandLine on a fresh door and checks the session and settings
// fields each one leaves behind. A table row pairs a tail with a lambda that holds its
// expectations, so one test body serves all rows and a new switch needs just a new row. Separate
// tests cover what the table does not: the lines some switches print, a tail full of odd bytes,
// and commandLineWidth, which reads the width from the tail alone without a door.
struct SwitchCase {
  const char* tail;
  std::function<void(const Door&)> check;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, SetTheirFields) {
  test::DoorFixture f;
  // The door is new for each row, so a field the tail does not mention still has the fixture's
  // start value; the checks for false depend on that.
  parseCommandLine(f.door, GetParam().tail);
  GetParam().check(f.door);
}

// Numbers are kept as a value and, for some switches, also as typed: /n07 gives 7 and "07". /T
// takes minutes and stores seconds, so 30 becomes 30 * 60 = 1800, and values too large either way
// stop at the ends of the 32-bit range.
const SwitchCase switchCases[] = {
    {"/N7", [](const Door& d) { EXPECT_EQ(d.session.lineNumber, 7); EXPECT_EQ(d.session.lineText, "7"); }},
    {"/n07", [](const Door& d) { EXPECT_EQ(d.session.lineNumber, 7); EXPECT_EQ(d.session.lineText, "07"); }},
    // Far too large for a line number: it stays out of range instead of wrapping to 1.
    {"/N65537", [](const Door& d) { EXPECT_EQ(d.session.lineNumber, 32767); }},
    {"/Fjohn /Lsmith", [](const Door& d) {
       // Names are stored in capitals however they are typed, and the blank before /L ends the
       // first name.
       EXPECT_EQ(d.session.firstName, "JOHN");
       EXPECT_EQ(d.session.lastName, "SMITH");
     }},
    {"/T30", [](const Door& d) { EXPECT_EQ(d.session.timeLeft, 1800); }},
    {"/T99999999999", [](const Door& d) { EXPECT_EQ(d.session.timeLeft, 2147483647); }},
    // Limited before it is multiplied: no overflow, however many digits.
    {"/T200000000000000000", [](const Door& d) { EXPECT_EQ(d.session.timeLeft, 2147483647); }},
    {"/T-200000000000000000", [](const Door& d) { EXPECT_EQ(d.session.timeLeft, -2147483647 - 1); }},
    {"/S43 /C250 /G2", [](const Door& d) {
       // /G2 selects avatar; the row after this one shows that 7, which selects no other mode,
       // ends as ascii.
       EXPECT_EQ(d.session.userScreenLines, 43);
       EXPECT_EQ(d.session.securityLevel, 250);
       EXPECT_EQ(d.session.terminalMode, TerminalMode::avatar);
     }},
    {"/G7", [](const Door& d) { EXPECT_EQ(d.session.terminalMode, TerminalMode::ascii); }},
    {"/P2 /R38400", [](const Door& d) {
       // Port and speed keep both the number and its text. Text that is no number gives port 0, as
       // the next row shows.
       EXPECT_EQ(d.session.commPort, 2);
       EXPECT_EQ(d.session.commPortText, "2");
       EXPECT_EQ(d.session.commSpeed, 38400);
       EXPECT_EQ(d.session.speedText, "38400");
     }},
    {"/Pabc", [](const Door& d) { EXPECT_EQ(d.session.commPort, 0); }},
    {"/#c", [](const Door& d) {
       // The value comes from the character code of the capital letter less 64: c is C, 67 - 64 =
       // 3. A digit is not refused, so 1 gives 49 - 64 = -15 in the next row.
       EXPECT_EQ(d.session.directChat, 3);
       EXPECT_FALSE(d.session.directChatSoft);
     }},
    {"/#1", [](const Door& d) { EXPECT_EQ(d.session.directChat, -15); }},
    {"/%b", [](const Door& d) {
       // Same letter rule as /#, with b giving 66 - 64 = 2; the soft flag is what tells the two
       // switches apart.
       EXPECT_EQ(d.session.directChat, 2);
       EXPECT_TRUE(d.session.directChatSoft);
     }},
    {"/Y", [](const Door& d) { EXPECT_TRUE(d.session.sysopChatStart); EXPECT_FALSE(d.session.pageAtStart); }},
    {"/z /?", [](const Door& d) {
       // /z sets the chat flag as /Y does and the page flag as well, which /Y leaves false.
       EXPECT_TRUE(d.session.sysopChatStart);
       EXPECT_TRUE(d.session.pageAtStart);
       EXPECT_TRUE(d.session.reasonAsked);
     }},
    {"/O /H /- /=", [](const Door& d) {
       EXPECT_TRUE(d.session.viewAtStart);
       EXPECT_TRUE(d.session.useHandlesSwitch);
       EXPECT_TRUE(d.session.asciiPromptOff);
       EXPECT_TRUE(d.session.pageShellOff);
     }},
    // Paths keep their case: Linux file names are case-sensitive.
    {"/1/srv/Bbs/Node2/gabbler1.def /2/srv/Bbs/dorinfo1.def /3Door.Sys", [](const Door& d) {
       // The value runs up to the next blank, so the slashes inside a path do not start new
       // switches.
       EXPECT_EQ(d.session.dropFileGabbler, "/srv/Bbs/Node2/gabbler1.def");
       EXPECT_EQ(d.session.dropFileDorinfo, "/srv/Bbs/dorinfo1.def");
       EXPECT_EQ(d.session.dropFileDoorSys, "Door.Sys");
     }},
    {"/4/etc/Spy.ctl /5NoPage.ctl /6/x/24.ctl /8/x/NoChat.ctl", [](const Door& d) {
       EXPECT_EQ(d.session.spyListFile, "/etc/Spy.ctl");
       EXPECT_EQ(d.session.noPageFile, "NoPage.ctl");
       EXPECT_EQ(d.session.page24File, "/x/24.ctl");
       EXPECT_EQ(d.session.noChatFile, "/x/NoChat.ctl");
       // Each of these files has its own flag that tells a path given by switch from a default
       // name.
       EXPECT_TRUE(d.session.spyListGiven && d.session.noPageGiven && d.session.page24Given &&
                   d.session.noChatGiven);
     }},
    {"/1 /4", [](const Door& d) {
       // A switch without a path leaves the default file name, and the flag is false although the
       // switch was typed.
       EXPECT_EQ(d.session.dropFileGabbler, "GABBLER1.DEF");
       EXPECT_EQ(d.session.spyListFile, "GBSPY.CTL");
       EXPECT_FALSE(d.session.spyListGiven);
     }},
    {"/7/var/Ra/Node1", [](const Door& d) { EXPECT_EQ(d.session.exitInfoDir, "/var/Ra/Node1/"); }},
    {"/7", [](const Door& d) { EXPECT_EQ(d.session.exitInfoDir, "/"); }},
    {"fhot sxon rxon cts /N2", [](const Door& d) {
       // These words need no slash, and they do not stop the parser from reaching /N2 behind them.
       // In the next row /Xyz and /Q likewise leave the line number alone.
       EXPECT_TRUE(d.session.leaveFossilHot && d.session.sendXon && d.session.receiveXon && d.session.ctsRts);
       EXPECT_EQ(d.session.lineNumber, 2);
     }},
    {"/N2 /Xyz /Q", [](const Door& d) { EXPECT_EQ(d.session.lineNumber, 2); }},
    {"/(", [](const Door& d) { EXPECT_TRUE(d.session.timeFrozen); }},
    {"/)", [](const Door& d) { EXPECT_TRUE(d.session.downloadsOff); }},
    {"/.", [](const Door& d) {
       // The switch acts in two places: the timeout setting becomes -1 and the session remembers
       // that a switch did it.
       EXPECT_EQ(d.settings.inactivityTimeout, -1);
       EXPECT_TRUE(d.session.inactivitySwitchOff);
     }},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Switches, ::testing::ValuesIn(switchCases));

TEST(CommandLine, AnnouncingSwitchesPrintTheirLines) {
  test::DoorFixture f;
  parseCommandLine(f.door, "/. /( /)");
  // The lines come in the order of the switches in the tail. The count is asserted first because
  // the indexing below would otherwise run past the end.
  ASSERT_EQ(f.console.lines.size(), 3u);
  EXPECT_EQ(f.console.lines[0], bulletPrefix + "Inactivity timeout disabled");
  EXPECT_EQ(f.console.lines[1], bulletPrefix + "Time frozen while in Gabbler");
  EXPECT_EQ(f.console.lines[2], bulletPrefix + "Downloading disabled");
}

TEST(CommandLine, BinaryGarbageIsHarmless) {
  test::DoorFixture f;
  std::string tail = "/N3 ";
  // Adds each byte value except zero, a slash and a blank among them. The counter is an int
  // because a char could never reach 256 and the loop would not end.
  for (int c = 1; c < 256; ++c) tail += char(c);
  tail += " /F\x01\xFF";
  parseCommandLine(f.door, tail);
  // The blank after /N3 ends its value, so nothing in the bytes behind it may change the line
  // number.
  EXPECT_EQ(f.door.session.lineNumber, 3);
}

TEST(CommandLine, WidthSwitch) {
  EXPECT_EQ(commandLineWidth("/N2 /w132 /P1"), 132);
  // Here the switches follow each other without blanks, and /W is still found and its number ends
  // at the next slash.
  EXPECT_EQ(commandLineWidth("/N2/W100/P1"), 100);
  EXPECT_EQ(commandLineWidth("/N2"), 80);
  // A missing or negative number falls back to 80, the same width as with no switch at all.
  EXPECT_EQ(commandLineWidth("/W"), 80);
  EXPECT_EQ(commandLineWidth("/W-5"), 80);
}

}  // namespace
}  // namespace gabbler
