// "gbsetup --export" and "--import" in-process: the settings text, its quoting, the round
// trip to a byte-identical GABBLER.DAT, and the refusals that leave every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/text.hpp"
#include "setup/exchange_files.hpp"
#include "setup/settings_text.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using test::SetupFixture;
using namespace std::string_literals;

// Every field away from its default, texts with bytes that need escapes, numbers at the
// ends of their ranges.
Configuration unusual(const std::string& homeDir) {
  Configuration c = defaultConfiguration(homeDir);
  // A day's two times need not be in order, as "24:00" to "00:00" shows. "1    " and "2    " are
  // padded to five characters and as text still sort between "00:00" and "24:00"; "9:00 " sorts
  // behind and is among the refused cases below.
  const char* times[7][2] = {{"00:00", "24:00"}, {"12:30", "12:30"}, {"24:00", "00:00"},
                             {"1    ", "23:59"}, {"08:15", "17:45"}, {"00:01", "23:59"},
                             {"10:00", "2    "}};
  for (size_t d = 0; d < 7; ++d) c.pageHours[d] = {times[d][0], times[d][1]};
  c.maxChatters = 250;
  c.inactivityTimeout = 999;
  c.scrollPercent = 1;
  c.chatsToSelect = 20;
  // Must equal chatsToSelect, or the import refuses the file.
  c.chatCount = 20;
  c.screenLines = 999;
  c.maxUsersPerChat = 1;
  c.bbsType = 9;
  c.separatorChar = 255;
  c.logMode = 2;
  c.levelPrivateOneLiner = 99999;
  c.sysopLevel = 0;
  c.pagingAllowed = 1;
  c.downloadAllowed = 1;
  c.levelSaveMessage = 1;
  // Together with messageBaseType 1 this brings in the rules for Hudson messages: the area must be
  // at least 1, the path not empty, and bbsType neither 2 nor 3. The 999, "/" and 9 set here meet
  // them.
  c.messageWritingAllowed = 1;
  c.checkFileFlags = 1;
  c.useKbRatio = 1;
  c.macrosEnabled = 1;
  c.useFileRatio = 1;
  c.messageBaseType = 1;
  c.messageArea = 999;
  c.flashLockLeds = 1;
  c.levelAskUsers = 2;
  c.useHandles = 1;
  // Limits between which no character fits, followed by a second pair in reversed order. The
  // import checks each number against its range of 0 to 256 and not the two against each other, so
  // both pairs must survive.
  c.charZone1Below = 255;
  c.charZone1Above = 256;
  c.charZone2Below = 13;
  c.charZone2Above = 10;
  c.holidayMode = 1;
  c.raVersion = 1;
  c.quickTypeBuffer = 15;
  c.pageShellEnabled = 1;
  c.levelPrivateChat = 3;
  c.levelForceUsers = 4;
  c.multiColor = 1;
  // Each backslash is written as two, so 60 of them become 120 between the quotes; the length
  // limit has to count the text itself and not its quoted form.
  c.pageShellCommand = std::string(60, '\\');
  // The backslash before x41 is an ordinary character here. It has to come back as the four
  // characters \x41 and not as the letter A.
  c.userDoesText = "\"quoted\" \\x41 not an escape";
  static const char holiday[] = "nul\0esc\x1b del\x7f tab\t high\x80\xff end";
  // A constructor taking only the pointer would stop at the inner NUL and keep "nul". The length
  // is passed instead, less one for the NUL that ends the literal.
  c.holidayMessage = std::string(holiday, sizeof holiday - 1);  // the NUL inside included
  c.sysopName = "S\x82nior Sysop \xE1";
  // Inside quotes neither "#" nor "=" may be taken for the start of a comment or the end of a
  // name.
  c.forceShellCommand = "#not a comment = not a name";
  c.tagFileDir = "";
  c.filesControlPath = "";
  c.semaphoreDir = std::string(49, 'S') + "/";
  // Placed below the home directory so that roundTrip can create it and the .CHT files have
  // somewhere to go.
  c.exchangeDir = homeDir + "x\xB0 y/";
  c.logFile = "a";
  c.bbsName = "\x01\x02";
  // The dot makes this a file name, which needs no slash at its end.
  c.pageTunePath = "T.";
  c.messageBasePath = "/";
  c.tempDir = "\xB3/";
  c.defaultSubject = std::string(40, '\xDB');
  c.tuneMaxSeconds = 999;
  c.maxPagesPerUser = 0;
  c.spyMode = 1;
  // These are single characters and not a range: each sign the field permits appears once, along
  // with a blank.
  c.copyDrives = "A-Z._ Q";
  c.bannerShellCommand = "x";
  c.spyDir = "/spy/";
  c.statsDir = "\xFF/";
  return c;
}

// Whole-run helpers: the setup with its real argument parsing.
int runArguments(SetupFixture& f, const std::vector<std::string>& arguments) {
  // Each argument is a string of its own, so a path containing blanks reaches the parser in one
  // piece.
  SetupPlatform os = f.platform();
  return runSetup(os, parseSetupArguments(arguments));
}

// Returns the bytes as read back, for later comparison. EXPECT is used because gtest's ASSERT
// macros need a function that returns void.
std::string install(SetupFixture& f, const Configuration& c) {
  EXPECT_EQ(writeConfiguration(*f.files, f.dir.path(), c), 0);
  return f.dir.read("GABBLER.DAT");
}

// Everything the import could change: the configuration and the exchange files.
std::map<std::string, std::string> filesOf(const SetupFixture& f) {
  // A map sorts by path, so two snapshots compare equal whatever order the directory is listed in.
  std::map<std::string, std::string> out;
  // import.txt is skipped because the tests write it after the first snapshot, and it would count
  // as a change. The prefix is cut off below since read() takes names relative to the fixture's
  // directory.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir.path()))
    if (entry.is_regular_file() && entry.path().filename() != "import.txt")
      out[entry.path().string()] = f.dir.read(
          entry.path().string().substr(f.dir.path().size()));
  return out;
}

// Every byte value from 0 to 255 goes through quoting and back. The quoted form must be printable
// ASCII, as the import refuses other bytes in a line.
TEST(SettingsText, QuotingKeepsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string quoted = quoteSettingText(all);
  for (char ch : quoted) EXPECT_TRUE(ch >= 32 && ch <= 126) << int(uint8_t(ch));
  std::string back;
  size_t used = 0;
  // `used` must stop right after the closing quote, so the caller can look at what follows; here
  // that is a comment which must not end up in the text.
  EXPECT_EQ(unquoteSettingText(quoted + " # after", back, used), "");
  EXPECT_EQ(back, all);
  EXPECT_EQ(used, quoted.size());
  // A quote and a backslash get a backslash in front, other bytes become \x with two capital hex
  // digits. Reading is more generous and also takes small digits and a capital X, as the next
  // check shows.
  EXPECT_EQ(quoteSettingText("a\"b\\c\x1b\xb0"), "\"a\\\"b\\\\c\\x1B\\xB0\"");
  EXPECT_EQ(unquoteSettingText("\"\\xb0\\XB0\"", back, used), "");
  EXPECT_EQ(back, "\xb0\xb0");
}

TEST(SettingsText, QuotedTextsThatAreRefused) {
  // An escaped quote does not close the text, nor does a backslash at the very end of the line. In
  // the \x4 case the closing quote stands where the second digit should be. There is no short form
  // such as \n; a line feed would have to be written as \x0A.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "a text in double quotes is expected"},
      {"\"abc", "the text has no closing quote"},
      {"\"abc\\\"", "the text has no closing quote"},
      {"\"abc\\", "the text has no closing quote"},
      {"\"\\x4\"", "\\x must be followed by two hex digits"},
      {"\"\\xG0\"", "\\x must be followed by two hex digits"},
      {"\"\\n\"", "unknown escape \\n (only \\\", \\\\ and \\xNN)"},
  };
  for (const auto& [text, problem] : cases) {
    std::string bytes;
    size_t used = 0;
    EXPECT_EQ(unquoteSettingText(text, bytes, used), problem) << text;
  }
}

// Guards the layout of the exported text: each setting stands on one line directly below its
// comment. A new setting has to raise the count, and the total is 14 + 36 + 19 + 3 = 72.
TEST(SettingsText, EverySettingHasACommentAndOneLine) {
  const std::string text = writeSettingsText(defaultConfiguration("/bbs/"));
  const std::vector<std::string> lines = platform::splitLines(text);
  size_t settings = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] == '#') continue;
    ++settings;
    // Without this, i - 1 would wrap around to a huge index if the first line were a setting.
    ASSERT_GT(i, 0u);
    EXPECT_TRUE(startsWith(lines[i - 1], "# ")) << lines[i];
    EXPECT_NE(lines[i].find(" = "), std::string::npos) << lines[i];
  }
  // 14 paging times, 36 numbers in block A, 15 + 4 texts, 3 numbers in block B.
  EXPECT_EQ(settings, 72u);
  // Whole lines are compared, so the form counts too: times and texts are in quotes, numbers are
  // not.
  for (const char* line : {"pageFromTime.sunday = \"09:00\"", "pageUntilTime.saturday = \"22:00\"",
                           "maxChatters = 20", "sysopLevel = 64000", "bbsName = \"\"",
                           "tempDir = \"/bbs/TEMP/\"", "statsDir = \"\""})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// Export from `from`, put `over` in its place, import: GABBLER.DAT is `from` again, byte
// for byte, and an export of the result is the same text.
void roundTrip(SetupFixture& f, const Configuration& from, const Configuration& over) {
  // Both directories must exist beforehand, because the import writes the .CHT files to the new
  // place.
  std::filesystem::create_directories(from.exchangeDir);
  std::filesystem::create_directories(over.exchangeDir);
  const std::string image = install(f, from);
  ASSERT_EQ(runArguments(f, {"--export", f.dir / "settings.txt"}), 0);
  const std::string text = f.dir.read("settings.txt");
  // With a different configuration in place, a setting that is missing from the text or ignored by
  // the import keeps the value of `over` and shows up in the byte comparison.
  install(f, over);
  ASSERT_EQ(runArguments(f, {"--import", f.dir / "settings.txt"}), 0)
      << ::testing::PrintToString(f.console.lines);
  EXPECT_EQ(f.dir.read("GABBLER.DAT"), image);
  EXPECT_EQ(f.console.lines.back(), std::string(1, char(254)) + " Settings from " + f.dir.path() +
                                        "settings.txt written to " + f.dir.path() + "GABBLER.DAT");
  // Uses the form with "=" where the first export passed the name separately. The slash operator
  // binds tighter than "+", so the path is complete before it is appended.
  ASSERT_EQ(runArguments(f, {"--export=" + f.dir / "again.txt"}), 0);
  EXPECT_EQ(f.dir.read("again.txt"), text);
  test::storedAndAccepted(f.dir.path());
}

// The direction is chosen so that the defaults must replace an unusual value in nearly every
// field; the next test goes the other way.
TEST(SettingsText, DefaultConfigurationRoundTripsByteForByte) {
  SetupFixture f;
  roundTrip(f, defaultConfiguration(f.dir.path()), unusual(f.dir.path()));
}

TEST(SettingsText, UnusualConfigurationRoundTripsByteForByte) {
  SetupFixture f;
  const Configuration odd = unusual(f.dir.path());
  // "x\xB0 y/" is five bytes. The blank ends the hex escape, which would otherwise take in any hex
  // digit that follows it.
  ASSERT_EQ(odd.exchangeDir.size(), f.dir.path().size() + 5);
  roundTrip(f, odd, defaultConfiguration(f.dir.path()));
  // The .CHT files moved and changed size with it.
  for (const ExchangeFileImage& image : exchangeFileImages(odd))
    EXPECT_EQ(f.dir.read("x\xB0 y/" + image.name), image.bytes) << image.name;
}

// An import changes the named settings and takes the others from the current GABBLER.DAT, not from
// the defaults; starting from the unusual configuration makes the difference visible.
TEST(SettingsText, NamesLeftOutKeepTheirValuesAndChatCountFollows) {
  SetupFixture f;
  Configuration current = unusual(f.dir.path());
  std::filesystem::create_directories(current.exchangeDir);
  install(f, current);
  // The text also tries the loose forms of a line: blanks in front, none around "=", a comment
  // behind a number, a CR before the line feed and a last line without an end.
  f.dir.write("import.txt",
              "# only two settings\n\n  chatsToSelect=3   # fewer chats\r\nbbsName = \"New name\"");
  ASSERT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 0)
      << ::testing::PrintToString(f.console.lines);
  Configuration expected = current;
  // The file names chatsToSelect alone, and chatCount has to move from 20 to 3 with it.
  expected.chatsToSelect = 3;
  expected.chatCount = 3;
  expected.bbsName = "New name";
  EXPECT_EQ(test::storedAndAccepted(f.dir.path()), expected);
}

TEST(SettingsText, DefaultsNoPageWouldTakeAreAccepted) {
  SetupFixture f;
  const Configuration defaults = defaultConfiguration(f.dir.path());
  // Starts with Hudson messages allowed, so area 0 is acceptable only because the same file also
  // switches writing off, one line further down. The rules that join several settings must
  // therefore look at the finished result and not at each line as it is read.
  Configuration current = unusual(f.dir.path());
  std::filesystem::create_directories(current.exchangeDir);
  install(f, current);
  // Not configured yet, empty names, no message area, and a control-file path longer than
  // the page's 35 characters because the program directory is long.
  ASSERT_GT(defaults.filesControlPath.size(), 35u);
  f.dir.write("import.txt", "bbsType = 0\nbbsName = \"\"\nsysopName = \"\"\nmessageArea = 0\n"
                            "messageWritingAllowed = 0\ncharZone1Above = 0\nfilesControlPath = " +
                                quoteSettingText(defaults.filesControlPath) + "\n");
  ASSERT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 0)
      << ::testing::PrintToString(f.console.lines);
  const Configuration stored = test::storedAndAccepted(f.dir.path());
  // 0 is outside the 1 to 9 that the range message gives; it passes because it is the default.
  EXPECT_EQ(stored.bbsType, 0);
  EXPECT_EQ(stored.bbsName, "");
  EXPECT_EQ(stored.messageArea, 0);
  EXPECT_EQ(stored.filesControlPath, defaults.filesControlPath);
}

struct Refusal {
  std::string text;     // the whole settings file
  std::string problem;  // the message after "FILE, line N: " (or "FILE: ")
  // Counted within `text` alone; the test adds one for the good line it puts in front.
  int line;
};

TEST(SettingsText, RefusedImportsChangeNothing) {
  // With "# " in front the line has 1003 characters, and the limit of 1000 holds even for a
  // comment.
  const std::string tooLong(1001, 'x');
  const Refusal cases[] = {
      {"colour = 1\n", "unknown name \"colour\"", 1},
      {"maxchatters = 20\n", "unknown name \"maxchatters\" (names are case-sensitive: \"maxChatters\")", 1},
      {"maxChatters 20\n", "\"name = value\" expected", 1},
      {"= 20\n", "unknown name \"\"", 1},
      {std::string(50, 'n') + " = 20\n", "unknown name \"" + std::string(40, 'n') + "...\"", 1},
      {"maxChatters = 251\n", "maxChatters: 251 is out of range (2 to 250)", 1},
      {"maxChatters = 1\n", "maxChatters: 1 is out of range (2 to 250)", 1},
      {"separatorChar = 31\n", "separatorChar: 31 is out of range (32 to 255)", 1},
      {"sysopLevel = 100000\n", "sysopLevel: 100000 is out of range (0 to 99999)", 1},
      {"screenLines = -24\n", "screenLines: -24 is out of range (12 to 999)", 1},
      {"bbsType = 10\n", "bbsType: 10 is out of range (1 to 9)", 1},
      {"charZone1Above = 257\n", "charZone1Above: 257 is out of range (0 to 256)", 1},
      {"maxChatters = twenty\n", "maxChatters: a number is expected", 1},
      {"maxChatters = 20x\n", "maxChatters: a number is expected", 1},
      {"maxChatters = \"20\"\n", "maxChatters: a number is expected", 1},
      {"maxChatters =\n", "maxChatters: a number is expected", 1},
      {"maxChatters = 99999999999999999999\n", "maxChatters: a number is expected", 1},
      {"# fine\nmaxChatters = 20\n\nmaxChatters = 21\n", "maxChatters given twice (first on line 3)", 4},
      {"bbsName = Gabbler BBS\n", "bbsName: a text in double quotes is expected", 1},
      {"bbsName = \"Gabbler BBS\n", "bbsName: the text has no closing quote", 1},
      {"bbsName = \"Gabbler\" BBS\n", "bbsName: only a comment may follow the closing quote", 1},
      {"bbsName = \"\\q\"\n", "bbsName: unknown escape \\q (only \\\", \\\\ and \\xNN)", 1},
      {"bbsName = \"X\"\n", "bbsName: at least 2 characters", 1},
      {"bbsName = \"" + std::string(41, 'B') + "\"\n", "bbsName: at most 40 characters (this one has 41)", 1},
      {"userDoesText = \"\"\n", "userDoesText must not be empty", 1},
      {"logFile = \" RA.LOG\"\n", "logFile: no blanks at the start or the end (the setup removes them)", 1},
      {"tempDir = \"/tmp\"\n", "tempDir: a directory ends in \"/\"", 1},
      {"pageTunePath = \"/tunes\"\n", "pageTunePath: a name without a dot is a directory and ends in \"/\"", 1},
      {"copyDrives = \"lm\"\n", "copyDrives: only the letters A to Z (in capitals), \"-\", \".\" and \"_\"", 1},
      {"defaultSubject = \"two\\x0D\\x0Alines\"\n", "defaultSubject: CR and LF cannot be stored in GABBLER.DAT", 1},
      {"pageFromTime.monday = \"25:00\"\n", "pageFromTime.monday: \"25:00\" is not a time from \"00:00\" to \"24:00\"", 1},
      {"pageUntilTime.friday = \"9:00\"\n", "pageUntilTime.friday: \"9:00 \" is not a time from \"00:00\" to \"24:00\"", 1},
      {"pageFromTime.monday = \"09:000\"\n", "pageFromTime.monday: a time has five characters, \"HH:MM\"", 1},
      {"bbsName = \"caf\xE9\"\n", "not a text line: byte \\xE9 in column 15 (other bytes are written as \\xNN inside quotes)", 1},
      {"maxChatters = 20\nGABBLER\x00\x01\x02\xff\n"s, "binary data (a NUL byte), not a settings text", 2},
      {"# " + tooLong + "\n", "line too long (more than 1000 characters)", 1},
      {"chatCount = 5\n", "chatCount must equal chatsToSelect (2); the setup keeps them equal", 1},
      {"bbsType = 6\nmessageWritingAllowed = 1\nmessageBaseType = 1\nmessageBasePath = \"/m/\"\n",
       "messageArea: a board number of 1 or more is needed for Hudson messages", 3},
      {"bbsType = 6\nmessageWritingAllowed = 1\nmessageBaseType = 1\nmessageArea = 5\nmessageBasePath = \"\"\n",
       "messageBasePath must not be empty for Hudson messages", 5},
      {"bbsType = 2\nmessageWritingAllowed = 1\nmessageBaseType = 1\nmessageArea = 5\nmessageBasePath = \"/m/\"\n",
       "Hudson messages cannot be written with Maximus or Opus (bbsType 2); set messageWritingAllowed or messageBaseType to 0", 3},
  };
  for (const Refusal& refusal : cases) {
    // Each case gets its own directory and console, so nothing an earlier refusal printed or left
    // behind can influence the next.
    SetupFixture f;
    install(f, test::installConfiguration(f.dir.path()));
    // The exchange files are made real, so the snapshot would also reveal an import that touched
    // them before it refused.
    for (const ExchangeFileImage& image : exchangeFileImages(f.stored()))
      f.dir.write(image.name, image.bytes);
    const auto before = filesOf(f);
    // A good line around the bad one must not be half taken either.
    f.dir.write("import.txt", "inactivityTimeout = 7\n" + refusal.text + "maxPagesPerUser = 1\n");
    EXPECT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 1) << refusal.text;
    const std::string where = f.dir / "import.txt" + ", line " + decimal(refusal.line + 1) + ": ";
    // The full output is compared: one problem line for each case, with no follow-up complaints
    // about the same mistake.
    const std::vector<std::string> expected = {
        std::string(1, char(254)) + " DOS Time-Slicing support detected and used",
        "! " + where + refusal.problem,
        "! Nothing imported from " + f.dir / "import.txt" + ", " + f.dir.path() +
            "GABBLER.DAT is unchanged"};
    EXPECT_EQ(f.console.lines, expected) << refusal.text;
    // Neither the good line before the bad one nor the one after it may have reached the disk.
    EXPECT_EQ(filesOf(f), before) << refusal.text;
  }
}

TEST(SettingsText, EveryProblemIsNamedUpToALimit) {
  SetupFixture f;
  const std::string image = install(f, test::installConfiguration(f.dir.path()));
  std::string text;
  for (int i = 0; i < 30; ++i) text += "nothing" + decimal(i) + " = 1\n";
  f.dir.write("import.txt", text);
  EXPECT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 1);
  // The first line is the time-slicing notice, then come the 20 named problems, the notice that
  // reading stopped and the closing line that nothing was imported, 23 in all. The assertion
  // protects the indexing below.
  ASSERT_EQ(f.console.lines.size(), 1 + maxSettingsProblems + 2);
  EXPECT_EQ(f.console.lines[1], "! " + f.dir / "import.txt" + ", line 1: unknown name \"nothing0\"");
  EXPECT_EQ(f.console.lines[20], "! " + f.dir / "import.txt" + ", line 20: unknown name \"nothing19\"");
  EXPECT_EQ(f.console.lines[21], "! " + f.dir / "import.txt" + ": too many problems, the rest was not read");
  EXPECT_EQ(f.dir.read("GABBLER.DAT"), image);
}

TEST(SettingsText, FilesThatCannotBeReadChangeNothing) {
  SetupFixture f;
  const std::string image = install(f, test::installConfiguration(f.dir.path()));
  // One byte above the limit of 1048576. It is a single long comment line, so the complaint about
  // the size must come before the one about line length.
  f.dir.write("huge.txt", std::string(size_t(1 << 20) + 1, '#'));
  // Covers a name that does not exist, a directory in place of a file, and a file that could be
  // read but is too large.
  const std::pair<std::string, std::string> cases[] = {
      {f.dir / "missing.txt", "! Unable to read " + f.dir / "missing.txt"},
      {f.dir.path(), "! Unable to read " + f.dir.path()},
      {f.dir / "huge.txt", "! " + f.dir / "huge.txt" + " is too large for a settings file (more than 1048576 bytes)"},
  };
  for (const auto& [file, message] : cases) {
    // The fixture is shared by the cases, so the lines of the previous one are removed before
    // counting.
    f.console.lines.clear();
    EXPECT_EQ(runArguments(f, {"--import", file}), 1) << file;
    ASSERT_EQ(f.console.lines.size(), 3u) << file;
    EXPECT_EQ(f.console.lines[1], message);
    EXPECT_EQ(f.dir.read("GABBLER.DAT"), image);
  }
}

// The time-out has no part in the layout of the exchange files, so the first import must leave
// them alone. The number of chatters has, so the second must write them anew.
TEST(SettingsText, ExchangeFilesAreMadeOnlyWhenTheirSizeOrPlaceChanges) {
  SetupFixture f;
  const Configuration c = test::installConfiguration(f.dir.path());
  for (const ExchangeFileImage& image : exchangeFileImages(c)) f.dir.write(image.name, image.bytes);
  f.dir.write("LOCKS.CHT", "??");  // a door's lock marks, to be left alone
  f.dir.write("import.txt", "inactivityTimeout = 60\n");
  ASSERT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 0);
  // A rewritten file would no longer hold these two bytes.
  EXPECT_EQ(f.dir.read("LOCKS.CHT"), "??");

  f.dir.write("import.txt", "maxChatters = 30\n");
  ASSERT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 0);
  // The second import builds on the first: its file does not name the time-out, which must still
  // be 60.
  Configuration bigger = c;
  bigger.inactivityTimeout = 60;
  bigger.maxChatters = 30;
  EXPECT_EQ(test::storedAndAccepted(f.dir.path()), bigger);
  for (const ExchangeFileImage& image : exchangeFileImages(bigger))
    EXPECT_EQ(f.dir.read(image.name), image.bytes) << image.name;
}

TEST(SettingsText, WithoutGabblerDatTheDefaultsAreExportedAndNothingIsLeftBehind) {
  SetupFixture f;
  ASSERT_EQ(runArguments(f, {"--export", f.dir / "settings.txt"}), 0);
  EXPECT_EQ(f.console.lines[1], std::string(1, char(254)) + " No GABBLER.DAT yet, the defaults are exported");
  EXPECT_EQ(f.dir.read("settings.txt"), writeSettingsText(defaultConfiguration(f.dir.path())));
  // An export without a configuration must not create one as a side effect.
  EXPECT_FALSE(f.dir.exists("GABBLER.DAT"));

  f.dir.write("import.txt", "bbsName = \"X\"\n");
  // A name of one character is too short, and a refused import must not leave a file of defaults
  // behind.
  EXPECT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 1);
  EXPECT_FALSE(f.dir.exists("GABBLER.DAT"));

  // A first import makes the installation: configuration and .CHT files.
  f.dir.write("import.txt", "bbsName = \"First BBS\"\nbbsType = 6\n");
  // Here the .CHT files are made although no size was changed, because there was no installation
  // before; an import into an existing one would have left them out.
  ASSERT_EQ(runArguments(f, {"--import", f.dir / "import.txt"}), 0);
  EXPECT_EQ(test::storedAndAccepted(f.dir.path()).bbsName, "First BBS");
  EXPECT_TRUE(f.dir.exists("CHATS.CHT"));
}

// An export given the name of a file of the installation (through another spelling or a
// symbolic link) refuses and leaves the file as it was.
TEST(SettingsText, ExportNeverOverwritesTheInstallationsOwnFiles) {
  SetupFixture f;
  const std::string image = install(f, defaultConfiguration(f.dir.path()));
  // Short, recognizable contents stand in for real ones, since the test only asks whether they are
  // still there afterwards.
  f.dir.write("GABBLER.MCD", "macros");
  f.dir.write("CHATS.CHT", "chats");
  std::filesystem::create_symlink(f.dir / "GABBLER.DAT", f.dir / "link.txt");
  // path() already ends in a slash, so the second target contains "//./". It and the link show
  // that the target is recognized as the same file and not by comparing names.
  const std::pair<std::string, std::string> cases[] = {
      {f.dir / "GABBLER.DAT", "GABBLER.DAT"},
      {f.dir.path() + "/./GABBLER.DAT", "GABBLER.DAT"},
      {f.dir / "link.txt", "GABBLER.DAT"},
      {f.dir / "GABBLER.MCD", "GABBLER.MCD"},
      {f.dir / "CHATS.CHT", "CHATS.CHT"},
  };
  for (const auto& [target, own] : cases) {
    f.console.lines.clear();
    EXPECT_EQ(runArguments(f, {"--export", target}), 1) << target;
    ASSERT_FALSE(f.console.lines.empty());
    // The message gives the target as it was typed and then the installation's own name for the
    // file, which tells the user what a link leads to.
    EXPECT_EQ(f.console.lines.back(), "! " + target + " is " + f.dir / own + " itself, nothing exported");
  }
  EXPECT_EQ(f.dir.read("GABBLER.DAT"), image);
  EXPECT_EQ(f.dir.read("GABBLER.MCD"), "macros");
  EXPECT_EQ(f.dir.read("CHATS.CHT"), "chats");
}

// The export still succeeds and writes the value as it is; the warning tells the user which line
// must be corrected before the text can be imported.
TEST(SettingsText, ExportWarnsOfValuesAnImportWouldRefuse) {
  SetupFixture f;
  // Written by another program: a BBS name no page accepts.
  install(f, test::installConfiguration(f.dir.path(), [](Configuration& c) { c.bbsName = " X"; }));
  ASSERT_EQ(runArguments(f, {"--export", f.dir / "settings.txt"}), 0);
  const std::vector<std::string> lines = platform::splitLines(f.dir.read("settings.txt"));
  // The blank in front of X must still be in the text, because an export may not tidy up what is
  // stored.
  const auto at = std::find(lines.begin(), lines.end(), "bbsName = \" X\"");
  ASSERT_NE(at, lines.end());
  ASSERT_EQ(f.console.lines.size(), 3u);
  // Iterator distance counts from 0 and lines from 1, hence the + 1. " X" has the required two
  // characters, so the rule about blanks is the one that is reported.
  EXPECT_EQ(f.console.lines[2], "! " + f.dir / "settings.txt" + ", line " +
                                    decimal(at - lines.begin() + 1) +
                                    ": bbsName: no blanks at the start or the end (the setup "
                                    "removes them) (--import refuses this until it is corrected)");
}

TEST(SettingsText, CommandLineSwitches) {
  // The file name may follow as the next argument, blanks included, and /N can be combined with it
  // to switch the sharing check off.
  const SetupCommandLine exportLine = parseSetupArguments({"/N", "--export", "/a b/c.txt"});
  EXPECT_EQ(exportLine.mode(), SetupMode::exportText);
  EXPECT_EQ(exportLine.exportFile, "/a b/c.txt");
  EXPECT_FALSE(exportLine.shareCheck);
  EXPECT_EQ(parseSetupArguments({"--import=x.txt"}).importFile, "x.txt");
  EXPECT_EQ(parseSetupArguments({"/R"}).mode(), SetupMode::regenerate);
  // The switch letter is accepted in lower case as well, while the file name attached to it keeps
  // its capitals.
  EXPECT_EQ(parseSetupArguments({"/sStats.txt"}).statisticsFile, "Stats.txt");
  // All of these end in the usage mode. --help is the one that gets there without an error text,
  // so the mode alone does not tell a mistake from a request for help.
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{"--import"}, "--import needs a file name"},
      {{"--export="}, "--export needs a file name"},
      {{"--export", "a", "--import", "b"}, "--export and --import cannot be combined"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--help"}, ""},
  };
  for (const auto& [arguments, error] : wrong) {
    const SetupCommandLine line = parseSetupArguments(arguments);
    EXPECT_EQ(line.mode(), SetupMode::usage) << arguments[0];
    EXPECT_EQ(line.usageError, error);
  }
}

}  // namespace
}  // namespace gabbler
