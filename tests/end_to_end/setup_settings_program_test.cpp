// The real gbsetup binary with "--export FILE" and "--import FILE": exit statuses, the
// lines it prints, and the bytes of GABBLER.DAT and the .CHT files it leaves behind.
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "platform/console.hpp"
#include "platform/posix_files.hpp"
#include "setup/exchange_files.hpp"
#include "setup/settings_text.hpp"
#include "tests/support/process.hpp"
#include "tests/support/setup_output.hpp"
#include "tests/support/setup_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using test::TempDir;
using test::bulletLine;
using test::detection;
using test::outputLines;

// Runs the built binary with GABBLER naming the temporary home, so the installation a test
// prepares there is the one the program works on. Tests that pass a relative file name also pass
// `workingDir`, a second directory, which shows that the name is not resolved against the home.
test::RunResult gbsetup(const TempDir& home, const std::vector<std::string>& args,
                        const std::string& workingDir = {}) {
  return test::runProgram(test::buildPath("gbsetup"), args, {{"GABBLER", home.path()}}, workingDir);
}

// An installation with its .CHT files, as "/R" leaves it.
Configuration installWithFiles(const TempDir& home) {
  // The limits are kept small, 1 chat and 2 chatters, and the .CHT images are built from this same
  // configuration. The files on disk therefore match the stored limits, and a later import changes
  // their sizes only if it changes those limits.
  const Configuration c = test::installConfiguration(home.path(), [](Configuration& c) {
    c.chatsToSelect = 1;
    c.maxChatters = 2;
  });
  for (const ExchangeFileImage& image : exchangeFileImages(c)) home.write(image.name, image.bytes);
  return c;
}

TEST(SetupSettingsProgram, ExportThenImportGivesTheSameGabblerDat) {
  TempDir home;
  TempDir work;
  installWithFiles(home);
  // Taken before the first export; the last step compares against these bytes after GABBLER.DAT
  // has been rewritten twice.
  const std::string image = home.read("GABBLER.DAT");

  // A relative name is taken in the working directory.
  const test::RunResult exported = gbsetup(home, {"--export", "my settings.txt"}, work.path());
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  EXPECT_EQ(outputLines(exported.output),
            (std::vector<std::string>{detection, bulletLine(" Settings of " + home.path() +
                                                            "GABBLER.DAT written to my settings.txt")}));
  std::string text = work.read("my settings.txt");
  EXPECT_NE(text.find("\nbbsName = \"Test BBS\"\n"), std::string::npos);

  // A sysop's edit in his copy; GABBLER.DAT follows it, and changing it back restores
  // the file byte for byte.
  const std::string edited = replaceAll(text, "\ninactivityTimeout = 300\n", "\ninactivityTimeout = 45\n");
  // Guards the edit itself. If the exported text had no line with the value 300, `replaceAll`
  // would hand back the same text and the import below would prove nothing about a changed
  // setting.
  ASSERT_NE(edited, text);
  work.write("edited.txt", edited);
  const test::RunResult changed = gbsetup(home, {"--import", work / "edited.txt"});
  ASSERT_EQ(changed.exitCode, 0) << changed.output;
  // The whole output is compared, so an additional line about regenerated .CHT files would fail
  // here. In the expected text `/` binds tighter than `+`, so `work / "edited.txt"` becomes a path
  // before it is joined to the words around it.
  EXPECT_EQ(outputLines(changed.output),
            (std::vector<std::string>{detection, bulletLine(" Settings from " + work / "edited.txt" +
                                                            " written to " + home.path() + "GABBLER.DAT")}))
      << "the .CHT files stay as they are";
  EXPECT_EQ(test::storedAndAccepted(home.path()).inactivityTimeout, 45);

  // The first export was left untouched in the working directory and still says 300, while
  // GABBLER.DAT now holds 45. The import therefore has to write a real change to get back to the
  // saved image.
  const test::RunResult restored = gbsetup(home, {"--import", "my settings.txt"}, work.path());
  ASSERT_EQ(restored.exitCode, 0) << restored.output;
  EXPECT_EQ(home.read("GABBLER.DAT"), image);
}

// The cases share one installation without restoring it in between, which works because a refused
// import must leave GABBLER.DAT and CHATS.CHT as they were.
TEST(SetupSettingsProgram, RefusedImportsNameTheLineAndChangeNothing) {
  TempDir home;
  TempDir work;
  installWithFiles(home);
  const std::string image = home.read("GABBLER.DAT");
  const std::string chats = home.read("CHATS.CHT");

  // The start of a PNG picture, then noise.
  std::string garbage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // A linear congruential generator with a fixed seed gives the same noise on each run. Unsigned
  // arithmetic wraps by definition, and the top byte is taken because the low bits of such a
  // generator repeat after short periods.
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    garbage += char(x >> 24);
  }
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"maxChatters = 3\nbbsName = \"A\"\nmaxChatters = 4\nnoSuchName = 1\n",
       {"line 2: bbsName: at least 2 characters", "line 3: maxChatters given twice (first on line 1)",
        "line 4: unknown name \"noSuchName\""}},
      {"scrollPercent = 0\n", {"line 1: scrollPercent: 0 is out of range (1 to 100)"}},
      {"sysopName = \"" + std::string(5000, 'x') + "\"\n",
       {"line 1: line too long (more than 1000 characters)"}},
      {garbage,
       {"line 1: not a text line: byte \\x89 in column 1 (other bytes are written as \\xNN inside quotes)",
        "line 2: not a text line: byte \\x1A in column 1 (other bytes are written as \\xNN inside quotes)",
        "line 3: binary data (a NUL byte), not a settings text"}},
  };
  for (const auto& [text, problems] : cases) {
    work.write("import.txt", text);
    const test::RunResult r = gbsetup(home, {"--import", work / "import.txt"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    std::vector<std::string> expected = {detection};
    for (const std::string& problem : problems) expected.push_back("! " + work / "import.txt" + ", " + problem);
    expected.push_back("! Nothing imported from " + work / "import.txt" + ", " + home.path() +
                       "GABBLER.DAT is unchanged");
    EXPECT_EQ(outputLines(r.output), expected);
    EXPECT_EQ(home.read("GABBLER.DAT"), image);
    EXPECT_EQ(home.read("CHATS.CHT"), chats);
  }
}

TEST(SetupSettingsProgram, AnImportThatResizesTheChtFilesWaitsForTheChattersToLeave) {
  TempDir home;
  TempDir work;
  installWithFiles(home);
  const std::string image = home.read("GABBLER.DAT");
  // Going from 2 to 5 chatters changes the size of the files with one entry per chatter; the one
  // with 252 bytes each grows from 504 to 1260. That is why this import needs the .CHT files to
  // itself, unlike one that changes just a timeout.
  work.write("import.txt", "maxChatters = 5\n");
  // The child opens the file with denyNone and so lets others in. The refusal below therefore
  // comes from the setup asking for exclusive access, not from a lock the child imposes.
  test::HeldChild door([&] {
    platform::PosixFiles files;
    platform::Handle h;
    return files.open(home / "NOTIFY.CHT", platform::Access::readWrite, platform::Share::denyNone,
                      platform::openExisting, h);
  });
  // Without this the import could run before the child has the file open, and would then succeed
  // instead of being refused.
  ASSERT_TRUE(door.ready());
  const test::RunResult refused = gbsetup(home, {"--import", work / "import.txt"});
  EXPECT_EQ(refused.exitCode, 1);
  const std::vector<std::string> expected = {
      detection, bulletLine(" Checking whether the .CHT files are in use by chatters!"),
      bulletLine(" Error opening " + home.path() + "NOTIFY.CHT"),
      bulletLine(" Somebody is chatting, couldn't exclusively open CHT Files"),
      "! Nothing imported from " + work / "import.txt" + ", " + home.path() + "GABBLER.DAT is unchanged"};
  EXPECT_EQ(outputLines(refused.output), expected);
  EXPECT_EQ(home.read("GABBLER.DAT"), image);

  // The same command on the same import file goes through once the file is let go, so the refusal
  // leaves nothing behind that blocks a second try.
  door.release();
  const test::RunResult done = gbsetup(home, {"--import", work / "import.txt"});
  ASSERT_EQ(done.exitCode, 0) << done.output;
  const Configuration c = test::storedAndAccepted(home.path());
  EXPECT_EQ(c.maxChatters, 5);
  for (const ExchangeFileImage& file : exchangeFileImages(c))
    EXPECT_EQ(home.read(file.name), file.bytes) << file.name;
}

TEST(SetupSettingsProgram, UsageAndSwitchesThatAreNotUnderstood) {
  TempDir home;
  const test::RunResult help = gbsetup(home, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  const std::vector<std::string> lines = outputLines(help.output);
  // Must stop the test when it fails, since the two lines are indexed next and `lines[0]` is used
  // again for the refused switches.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Usage: gbsetup [/N] [/R | /? | /S<file>]");
  EXPECT_EQ(lines[1], "       gbsetup --export FILE | --import FILE");
  EXPECT_NE(help.output.find("  --import FILE  "), std::string::npos);

  // A refusal prints its message first and the usage line second. `at` throws when a line is
  // lacking, which fails the test instead of reading past the end of the list.
  for (const auto& [args, message] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--import"}, "! --import needs a file name"},
           {{"--export", "a.txt", "--import", "b.txt"}, "! --export and --import cannot be combined"},
           {{"--colour"}, "! unknown option --colour"}}) {
    const test::RunResult r = gbsetup(home, args);
    EXPECT_EQ(r.exitCode, 1) << message;
    EXPECT_EQ(outputLines(r.output).at(0), message);
    EXPECT_EQ(outputLines(r.output).at(1), lines[0]);
  }
  EXPECT_FALSE(home.exists("GABBLER.DAT"));
  EXPECT_FALSE(home.exists("a.txt"));
}

}  // namespace
}  // namespace gabbler
