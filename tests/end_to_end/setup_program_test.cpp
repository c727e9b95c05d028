// The real gbsetup binary without a terminal: "/R", "/?", "/S" and the ends by failure,
// with exact output lines, exit statuses and the bytes it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/text.hpp"
#include "platform/console.hpp"
#include "platform/posix_files.hpp"
#include "setup/exchange_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/setup_output.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using test::TempDir;

std::string utf8(const std::string& cp437) { return platform::cp437ToUtf8(cp437); }
// Characters on the screen: UTF-8 continuation bytes take no column of their own.
size_t columns(const std::string& utf8Text) {
  size_t n = 0;
  // A continuation byte has the form 10xxxxxx, which the mask 0xC0 turns into 0x80. The frame's E2
  // 94 82 thus counts once, for E2.
  for (char ch : utf8Text) n += (uint8_t(ch) & 0xC0) != 0x80;
  return n;
}

using test::bulletLine;
using test::detection;
using test::outputLines;

test::RunResult gbsetup(const TempDir& home, const std::vector<std::string>& args) {
  return test::runProgram(test::buildPath("gbsetup"), args, {{"GABBLER", home.path()}});
}

// Writes a small valid GABBLER.DAT with one chat and two chatters, on which the file sizes and the
// 1386 bytes below depend, and returns the settings so that a test can change them and write them
// again. EXPECT is used inside because ASSERT needs a function returning void.
Configuration installed(const TempDir& home) {
  Configuration c = defaultConfiguration(home.path());
  c.chatsToSelect = 1;
  c.chatCount = 1;
  c.maxChatters = 2;
  c.bbsType = 2;
  c.bbsName = "Test BBS";
  c.sysopName = "Sysop";
  c.tagFileDir = "";
  platform::PosixFiles files;
  EXPECT_EQ(writeConfiguration(files, home.path(), c), 0);
  return c;
}

TEST(SetupProgram, WithoutAConfigurationRegenerateAndSummaryOnlySayNotFound) {
  for (const char* option : {"/R", "/?", "/r"}) {
    // A new directory for each option: a run leaves an empty GABBLER.DAT behind, so the next one
    // would no longer find the file missing.
    TempDir home;
    const test::RunResult r = gbsetup(home, {option});
    EXPECT_EQ(r.exitCode, 1) << option;
    const std::vector<std::string> expected = {
        detection, bulletLine(" GABBLER.DAT not found."), "",
        bulletLine(" First run GBSETUP without a parameter to generate this file."), ""};
    EXPECT_EQ(outputLines(r.output), expected) << option;
    EXPECT_EQ(home.read("GABBLER.DAT"), "") << "the reader leaves an empty file";
    EXPECT_FALSE(home.exists("CHATS.CHT"));
  }
}

TEST(SetupProgram, RegenerateMakesTheFilesAndRewritesTheConfiguration) {
  TempDir home;
  Configuration c = installed(home);
  home.write("GABBLER.DAT", encodeConfiguration(c));  // as another writer left it
  const test::RunResult r = gbsetup(home, {"/r"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto lines = outputLines(r.output);
  // Five lines come before the writing starts, then one "Writing" line for each of the six files,
  // hence 11, with the last at index 10.
  ASSERT_EQ(lines.size(), 11u) << r.output;
  EXPECT_EQ(lines[0], detection);
  EXPECT_EQ(lines[1], bulletLine(" Checking whether the .CHT files are in use by chatters!"));
  EXPECT_EQ(lines[2], bulletLine(" No .CHT files yet, will be generated"));
  // The sum of the six sizes listed below: 755 + 504 + 120 + 4 + 2 + 1 = 1386.
  EXPECT_EQ(lines[3], "> Bytes needed for .CHT files : 1386");
  EXPECT_TRUE(startsWith(lines[4], "> Bytes available in " + home.path() + " : ")) << lines[4];
  EXPECT_EQ(lines[5], bulletLine(" Writing " + home.path() + "CHATS.CHT"));
  EXPECT_EQ(lines[10], bulletLine(" Writing " + home.path() + "LOCKS.CHT"));

  // CHATS.CHT holds one full record of 755 bytes although the limit is two chatters, while
  // NOTIFY.CHT has two bytes and CHANNELS.CHT one byte for each of the two channels. Given as
  // plain numbers, the sizes do not depend on exchangeFileImages, with which the bytes are
  // compared next.
  const std::pair<const char*, size_t> sizes[] = {{"CHATS.CHT", 755}, {"CHATSTXT.CHT", 504},
                                                  {"PRIVATE.CHT", 120}, {"NOTIFY.CHT", 4},
                                                  {"CHANNELS.CHT", 2},  {"LOCKS.CHT", 1}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(home.read(name).size(), size) << name;
  for (const auto& image : exchangeFileImages(c)) EXPECT_EQ(home.read(image.name), image.bytes);
  EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(c));

  // Run again: the files exist now and nobody uses them.
  const test::RunResult again = gbsetup(home, {"/R"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(outputLines(again.output)[2], bulletLine(" Everything alright, no chatters present."));
}

TEST(SetupProgram, RegenerateRefusesWhileADoorHoldsTheFiles) {
  TempDir home;
  Configuration c = installed(home);
  for (const auto& image : exchangeFileImages(c)) home.write(image.name, image.bytes);
  home.write("NOTIFY.CHT", std::string("\x05\x02\0\xff", 4));  // an event waiting
  const std::string before = home.read("GABBLER.DAT");
  // A child process plays the door and keeps NOTIFY.CHT open. It denies others nothing, yet that
  // is enough to stop gbsetup, which wants the .CHT files for itself alone.
  test::HeldChild door([&] {
    platform::PosixFiles files;
    platform::Handle h;
    return files.open(home / "NOTIFY.CHT", platform::Access::readWrite, platform::Share::denyNone,
                      platform::openExisting, h);
  });
  // Without this wait gbsetup could make its check before the child has the file open, and would
  // then regenerate.
  ASSERT_TRUE(door.ready());
  const test::RunResult r = gbsetup(home, {"/R"});
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> expected = {
      detection, bulletLine(" Checking whether the .CHT files are in use by chatters!"),
      bulletLine(" Error opening " + home.path() + "NOTIFY.CHT"),
      bulletLine(" Somebody is chatting, couldn't exclusively open CHT Files")};
  EXPECT_EQ(outputLines(r.output), expected);
  EXPECT_EQ(home.read("NOTIFY.CHT"), std::string("\x05\x02\0\xff", 4));
  EXPECT_EQ(home.read("GABBLER.DAT"), before);
}

TEST(SetupProgram, SummaryShowsTheSettingsAndWritesNothing) {
  TempDir home;
  Configuration c = installed(home);
  c.messageWritingAllowed = 1;
  c.messageBaseType = 1;  // Hudson under Maximus: switched off on the way out
  c.messageArea = 7;
  c.sysopName = "";
  platform::PosixFiles files;
  ASSERT_EQ(writeConfiguration(files, home.path(), c), 0);
  const std::string before = home.read("GABBLER.DAT");
  const test::RunResult r = gbsetup(home, {"/?"});
  EXPECT_EQ(r.exitCode, 0);
  const std::string d = home.path();
  // The padding comes before the conversion, while a character is still one byte: 77 columns of
  // text and two of frame make 79.
  auto row = [](const std::string& text) { return utf8(char(179) + padRight(text, 77) + char(179)); };
  // The shortened .CHT row fills the box exactly: 19 characters before the path, 9 + 3 + 10 = 22
  // of path and 36 after it make 77. Message writing shows as disabled although it was set to 1
  // above, and the missing temporary directory is named below the box.
  const std::vector<std::string> expected = {
      detection,
      " Settings for Gabbler V2.51",
      utf8(char(218) + std::string(77, char(196)) + char(191)),
      row(" Downloading is disabled"),
      row(" Macros are disabled, 0 defined, Handles are not used"),
      row(" Messagewriting is disabled"),
      row(" Default screenlines is 24, Horizontal line : " + std::string(7, char(196))),
      row(" Scroll-percentage is 70, No special chars defined"),
      row(" SysopLevel=64000  PrivateMsgs=0  SaveMsgs=0"),
      row(" PrivateChat=0"),
      row(" GABBLER var set to " + d),
      row(" Paging  is disabled, Multiple textcolors is off"),
      // 80 characters with the whole path: 19 of them are kept around "...".
      row(" .CHT Files are in " + d.substr(0, 9) + "..." + d.substr(d.size() - 10) +
          " containing 6 files using 1386 bytes"),
      row(" Logfile is RA.LOG, style is Frontdoor"),
      row(" Tempfiles stored in " + d + "TEMP/"),
      row(" 1 chats and 2 users are current limits"),
      row(" BBS is Test BBS  [MAXIMUS]"),
      row(" Spymode is Disabled"),
      utf8(char(192) + std::string(77, char(196)) + char(217)),
      " Use GBSETUP /R to Regenerate CHT Files, /? For this screen, /N No Sharecheck  ",
      "             /Sfilename to generate statsfile",
      " ! SysopName not defined",
      "",
      " ! Tempfile directory " + d + "TEMP/ not found",
  };
  EXPECT_EQ(outputLines(r.output), expected);
  // Switching message writing off affects the display alone: the file still holds the settings as
  // the test wrote them.
  EXPECT_EQ(home.read("GABBLER.DAT"), before);
  EXPECT_FALSE(home.exists("CHATS.CHT"));
}

// Long paths lose their middle so that every row stays inside the box's frame; paging with
// a tune that is not there is warned about.
TEST(SetupProgram, SummaryRowsFitTheBoxAndAMissingTuneIsNamed) {
  TempDir home;
  Configuration c = installed(home);
  // With 70 letters in its last directory this path cannot fit a row of 77 columns beside its
  // label. Three settings use it, so their three rows all have to be shortened.
  const std::string longDir = home / (std::string(70, 'x') + "/");
  std::filesystem::create_directories(longDir);
  c.exchangeDir = longDir;
  c.tempDir = longDir;
  c.logFile = longDir + "GABBLER.LOG";
  c.pagingAllowed = 1;
  c.pageTunePath = home / "TUNES/GABBLER.RAM";
  platform::PosixFiles files;
  ASSERT_EQ(writeConfiguration(files, home.path(), c), 0);
  const test::RunResult r = gbsetup(home, {"/?"});
  EXPECT_EQ(r.exitCode, 0);
  const std::vector<std::string> lines = outputLines(r.output);
  bool chtRow = false;
  for (const std::string& line : lines) {
    // The box's rows, and the lines below it but for the warnings, which name whole paths.
    if (line.rfind("\xE2\x94", 0) == 0) {
      // E2 94 are the first two UTF-8 bytes of the frame characters that start a row, codes 179,
      // 192 and 218, so this branch gets the box's rows.
      EXPECT_EQ(columns(line), 79u) << line;
    } else if (line.rfind(" ! ", 0) != 0) {
      EXPECT_LE(columns(line), 79u) << line;
    }
    if (line.find(".CHT Files are in ") != std::string::npos) {
      chtRow = true;
      EXPECT_NE(line.find("..."), std::string::npos) << line;
      // The dots replace the middle alone: the path's closing slash must still stand before
      // "containing".
      EXPECT_NE(line.find("/ containing 6 files using 1386 bytes"), std::string::npos) << line;
      EXPECT_EQ(columns(line), 79u) << line;
    }
  }
  // If the row were never printed, the checks inside the loop would be skipped without a failure.
  EXPECT_TRUE(chtRow);
  const std::string warning = " ! Page tune " + c.pageTunePath + " not found, doors will not start";
  EXPECT_NE(std::find(lines.begin(), lines.end(), warning), lines.end()) << r.output;

  // The tune there: no warning.
  home.write("TUNES/GABBLER.RAM", "TONE 440 60\r\n");
  const std::vector<std::string> again = outputLines(gbsetup(home, {"/?"}).output);
  EXPECT_EQ(std::find(again.begin(), again.end(), warning), again.end());
}

TEST(SetupProgram, EndsByFailureWithTheirMessages) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string configuration;
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  std::string tooOld = encodeConfiguration(defaultConfiguration("/x/"));
  // The two digits of the format version are at bytes 18 and 19.
  tooOld.replace(18, 2, "23");
  const std::string good = encodeConfiguration(defaultConfiguration("/x/"));
  TempDir home;
  // The first two cases stop before the detection line, as the variable is looked at first. The
  // 100 bytes of "cut short" still include the version at 18, so that file gets past the version
  // check and fails for its length. The last case has a good file and no arguments, which asks for
  // the menus.
  const Case cases[] = {
      {"no GABBLER", {}, "", {"/R"}, {bulletLine(" Environment variable GABBLER not defined")}},
      {"GABBLER too short", {{"GABBLER", "/x"}}, "", {"/R"},
       {bulletLine(" Environment variable GABBLER not defined")}},
      {"format 23", {{"GABBLER", home.path()}}, tooOld, {"/?"},
       {detection, "! GABBLER.DAT Version is too old, delete and reconfigure"}},
      {"cut short", {{"GABBLER", home.path()}}, good.substr(0, 100), {"/?"},
       {detection, "! GABBLER.DAT is incomplete, delete and reconfigure"}},
      {"menus without a terminal", {{"GABBLER", home.path()}}, good, {},
       {detection, "! The setup menus need a terminal. In scripts use GBSETUP /R to regenerate",
        "! the .CHT files and GBSETUP /? to show the settings."}},
  };
  for (const Case& c : cases) {
    home.write("GABBLER.DAT", c.configuration);
    // The gbsetup helper would set GABBLER in every case, so the program is run directly with the
    // case's own environment.
    const test::RunResult r = test::runProgram(test::buildPath("gbsetup"), c.args, c.env);
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(outputLines(r.output), c.expected) << c.name;
    EXPECT_EQ(home.read("GABBLER.DAT"), c.configuration) << c.name;
  }
}

TEST(SetupProgram, StatisticsExportWritesTheFileOrSaysWhyNot) {
  TempDir home;
  installed(home);
  const std::string file = home / "Stats.txt";
  const test::RunResult r = gbsetup(home, {"/S" + file});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(outputLines(r.output).back(), "Statisticsfile written to " + file);
  // The length comes to 94 + 152 + 158 + 3192 = 3596 bytes; the text itself is not compared.
  EXPECT_EQ(home.read("Stats.txt").size(), size_t(47 * 2 + 2 * (16 + 60) + 2 * 79 + 42 * (16 + 60)));

  const test::RunResult none = gbsetup(home, {"/S"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(outputLines(none.output).back(),
            "No file name after /S, nothing exported (GBSETUP /Sfilename)");
}

TEST(SetupCommandLine, OptionsInAnyCaseAndTheirPrecedence) {
  struct Case {
    const char* tail;
    SetupMode mode;
    bool shareCheck;
    std::string statisticsFile;
  };
  // "/n" clears the share check and leaves the mode alone. "/R /?" gives the summary, and "/?"
  // with "/s" the statistics. Unknown words and letters are passed over, and so is text after
  // "/R". An option's letter may be in either case, but the file name keeps its own, and the
  // slashes inside a path do not start new options.
  const Case cases[] = {
      {"", SetupMode::menu, true, ""},
      {"/n", SetupMode::menu, false, ""},
      {"/r", SetupMode::regenerate, true, ""},
      {"/R /?", SetupMode::summary, true, ""},
      {"/? /sOut.txt /N", SetupMode::statistics, false, "Out.txt"},
      {"junk /R", SetupMode::regenerate, true, ""},
      {"/X /Rfoo", SetupMode::regenerate, true, ""},
      {"/S/home/sysop/Stats.TXT", SetupMode::statistics, true, "/home/sysop/Stats.TXT"},
  };
  for (const Case& c : cases) {
    const SetupCommandLine line = parseSetupCommandLine(c.tail);
    EXPECT_EQ(line.mode(), c.mode) << c.tail;
    EXPECT_EQ(line.shareCheck, c.shareCheck) << c.tail;
    EXPECT_EQ(line.statisticsFile, c.statisticsFile) << c.tail;
  }
}

}  // namespace
}  // namespace gabbler
