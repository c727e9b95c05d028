// Drop files as Linux BBS packages write them: DOOR32.SYS and the rule that picks it, the
// standard DOOR.SYS, DORINFO1.DEF conventions and the switches for them.
#include <gtest/gtest.h>

#include "door/session/caller_data.hpp"
#include "door/session/command_line.hpp"
#include "tests/session_support.hpp"

namespace gabbler {
namespace {

using test::DoorFixture;

// Each element becomes one line ended by CR LF, the last one too, so an element's place in the
// list is its line number in the drop file. An empty string still takes up its line and keeps the
// ones after it in place.
std::string crlf(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// In file order: comm type 2, socket handle 7, speed, BBS name, user record number, real name,
// handle, security level, minutes left, emulation (1 is ANSI), node number.
const std::string door32 =
    crlf({"2", "7", "57600", "Linux BBS", "12", "Jane Doe", "jdoe", "150", "45", "1", "3"});

// Every drop file is looked for in the fixture's directory (as the node directory).
void dropFilesIn(DoorFixture& f) {
  // Only paths are set here and no file is made, so which drop file is found depends on what the
  // test then writes.
  SessionState& s = f.door.session;
  s.dropFileGabbler = f.dir / "GABBLER1.DEF";
  s.dropFileDorinfo = f.dir / "DORINFO1.DEF";
  s.dropFileDoorSys = f.dir / "DOOR.SYS";
  s.dropFileDoor32 = f.dir / "DOOR32.SYS";
}

TEST(LinuxDropFiles, Door32SysAloneIsReadInAnyCase) {
  DoorFixture f;
  dropFilesIn(f);
  // The path set above is in upper case and the file on disk in lower case, so the read has to
  // match the name without regard to case.
  f.dir.write("door32.sys", door32);
  std::optional<std::string> name;
  ASSERT_TRUE(readDropFile(f.door, name));
  deriveName(f.door, name);
  const SessionState& s = f.door.session;
  EXPECT_EQ(s.firstName, "Jane");
  EXPECT_EQ(s.lastName, "Doe");
  EXPECT_EQ(s.handle, "jdoe");
  EXPECT_EQ(s.securityLevel, 150);
  // The file counts minutes and the session counts seconds: 45 becomes 2700.
  EXPECT_EQ(s.timeLeft, 45 * 60);
  EXPECT_EQ(s.terminalMode, TerminalMode::ansi);
  EXPECT_EQ(s.lineNumber, 3);
  EXPECT_EQ(s.commPort, 1);
  EXPECT_EQ(s.commSpeed, 57600);
  EXPECT_EQ(f.door.serial.socketHandle, 7);
  EXPECT_EQ(f.door.serial.door32CommType, 2);
  EXPECT_FALSE(f.dir.exists("door32.sys"));  // a remote caller's drop file goes
}

TEST(LinuxDropFiles, Door32SysWaitsBehindAnotherDropFileUnlessChosen) {
  for (bool chosen : {false, true}) {
    DoorFixture f;
    dropFilesIn(f);
    f.door.session.door32Chosen = chosen;
    f.dir.write("DOOR32.SYS", door32);
    // This DOOR.SYS starts with the caller's name, unlike the standard layout, whose first line is
    // a port such as COM1:.
    f.dir.write("DOOR.SYS", crlf({"BOB_SMITH", "COM2", "19200", "30", "1"}));
    std::optional<std::string> name;
    ASSERT_TRUE(readDropFile(f.door, name));
    // The name is compared as read, underscore included, because deriveName has not split it.
    EXPECT_EQ(*name, chosen ? "Jane Doe" : "BOB_SMITH");
  }
}

TEST(LinuxDropFiles, TheNineSwitchChoosesDoor32AndKeepsTheCaseOfItsPath) {
  DoorFixture f;
  // The path follows the 9 with no blank between. Its capitals must survive, since Linux paths
  // depend on case, while a word such as Utf8 is recognised in mixed case.
  parseCommandLine(f.door, "/9/Bbs/Node1/door32.sys socket=5 Utf8 notelnet dorinfo2ansi gforce connect=2400");
  const SessionState& s = f.door.session;
  EXPECT_TRUE(s.door32Chosen);
  EXPECT_EQ(s.dropFileDoor32, "/Bbs/Node1/door32.sys");
  EXPECT_EQ(f.door.serial.socketHandle, 5);
  EXPECT_EQ(f.door.serial.connectPort, 2400);
  EXPECT_TRUE(f.door.serial.utf8);
  EXPECT_TRUE(f.door.serial.telnetOff);
  EXPECT_TRUE(s.dorinfoTwoIsAnsi);
  EXPECT_TRUE(s.terminalForced);
}

TEST(LinuxDropFiles, Utf8ComesFromTheBbsNeverFromTheLocale) {
  DoorFixture f;
  f.environment.values["LANG"] = "en_US.UTF-8";
  f.environment.values["LC_ALL"] = "en_US.UTF-8";
  parseCommandLine(f.door, "/N1");
  EXPECT_FALSE(f.door.serial.utf8);
  f.environment.values["GABBLER_UTF8"] = "1";
  // The second parse runs on the same door, so it has to look at the environment again to see the
  // new variable.
  parseCommandLine(f.door, "/N1");
  EXPECT_TRUE(f.door.serial.utf8);
}

TEST(LinuxDropFiles, StandardDoorSysIsReadByItsLayout) {
  DoorFixture f;
  dropFilesIn(f);
  std::string text = crlf({"COM1:", "38400", "8", "2", "38400", "Y", "Y", "Y", "Y", "Jane Doe",
                           "Springfield", "555", "555", "", "120", "7", "12/01/26", "2700", "45",
                           "GR", "30", "Y", "", "1", "01/01/99", "12", "Z", "3", "4", "100",
                           "2000", "01/01/80", "", "", "Sysop", "jdoe", "00:00", "Y", "N", "Y",
                           "7", "0", "01/01/26", "10:00", "09:00", "99", "0", "300", "900",
                           "comment", "0", "41"});
  f.dir.write("door.sys", text);
  std::optional<std::string> name;
  ASSERT_TRUE(readDropFile(f.door, name));
  deriveName(f.door, name);
  const SessionState& s = f.door.session;
  EXPECT_EQ(s.firstName, "Jane");  // not a caller named "COM1:"
  EXPECT_EQ(s.lastName, "Doe");
  EXPECT_EQ(s.commPort, 1);
  EXPECT_EQ(s.commSpeed, 38400);
  EXPECT_EQ(s.lineNumber, 2);
  EXPECT_EQ(s.city, "Springfield");
  EXPECT_EQ(s.securityLevel, 120);
  EXPECT_EQ(s.timeLeft, 45 * 60);
  EXPECT_EQ(s.terminalMode, TerminalMode::ansi);
  EXPECT_EQ(s.userScreenLines, 30);
  EXPECT_EQ(s.handle, "jdoe");
  EXPECT_EQ(s.uploadsCount, 3);
  EXPECT_EQ(s.downloadsCount, 4);
  EXPECT_EQ(s.uploadKb, 300);
  EXPECT_EQ(s.downloadKb, 900);
  EXPECT_EQ(s.messagesPosted, 41);
}

TEST(LinuxDropFiles, StandardDoorSysOnComZeroIsLocal) {
  DoorFixture f;
  dropFilesIn(f);
  std::string text = crlf({"COM0:", "0", "8", "1", "0", "Y", "Y", "Y", "Y", "Sy Sop", "Here",
                           "", "", "", "255", "1", "", "600", "10", "NG", "24"});
  f.dir.write("DOOR.SYS", text);
  std::optional<std::string> name;
  ASSERT_TRUE(readDropFile(f.door, name));
  EXPECT_EQ(f.door.session.commPort, 0);
  EXPECT_EQ(f.door.session.terminalMode, TerminalMode::ascii);
  EXPECT_TRUE(f.dir.exists("DOOR.SYS"));  // local: stays
}

TEST(LinuxDropFiles, DorinfoLineTenTwoIsAnsiWithTheSwitchAndNamesAreNotRepeated) {
  const std::string dorinfo = crlf({"BBS", "SYS", "OP", "COM1", "38400 BAUD,N,8,1", "0", "jdoe",
                                    "jdoe", "Town", "2", "100", "30"});
  for (bool ansi2 : {false, true}) {
    // A new fixture for each pass: a remote caller's drop file is deleted once read, and the
    // session would keep the first pass's values.
    DoorFixture f;
    dropFilesIn(f);
    f.door.session.dorinfoTwoIsAnsi = ansi2;
    f.dir.write("DORINFO1.DEF", dorinfo);
    std::optional<std::string> name;
    ASSERT_TRUE(readDropFile(f.door, name));
    deriveName(f.door, name);
    EXPECT_EQ(f.door.session.terminalMode, ansi2 ? TerminalMode::ansi : TerminalMode::avatar);
    EXPECT_EQ(f.door.session.firstName, "jdoe");
    EXPECT_EQ(f.door.session.lastName, "");
    EXPECT_EQ(f.door.session.fullName, "jdoe");
  }
}

TEST(LinuxDropFiles, ForcedTerminalSwitchWinsOverTheDropFile) {
  for (bool forced : {false, true}) {
    DoorFixture f;
    dropFilesIn(f);
    f.dir.write("DOOR32.SYS", door32);  // emulation 1, ANSI
    // G2 asks for Avatar against the file's ANSI. The command line is parsed before the file is
    // read, so without GFORCE the file's value replaces the switch's.
    parseCommandLine(f.door, forced ? "/G2 GFORCE" : "/G2");
    readCallerData(f.door);
    EXPECT_EQ(f.door.session.terminalMode, forced ? TerminalMode::avatar : TerminalMode::ansi);
  }
}

}  // namespace
}  // namespace gabbler
