// Exchange-file generation: sizes, initial bytes, the in-use test against a real second
// process, the free-space test and write failures.
#include <gtest/gtest.h>

#include "common/liveness.hpp"
#include "common/text.hpp"
#include "platform/console.hpp"
#include "platform/testing/fake_console.hpp"
#include "setup/exchange_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using test::HeldChild;

// Checks how the setup sizes, fills and writes the six exchange files, and when it refuses to
// touch them. A test takes a Configuration from sized(), makes a Setup on a temporary directory
// and calls generateExchangeFiles or testExchangeFilesFree; results are read back from the
// directory and from the fake console's lines. Generation has a fixed order that the expected
// lines rely on: in-use test, bytes needed, free space, then one file after another. A refusal
// comes out as SetupExit. exchangeFileImages is tested first and then serves as the expected
// content in later tests.
Configuration sized(const std::string& home, int chats, int chatters) {
  Configuration c = defaultConfiguration(home);
  c.chatsToSelect = int16_t(chats);
  c.maxChatters = int16_t(chatters);
  return c;
}

// Only the bullet is converted from code page 437; the text is appended as it is, so it must
// already be UTF-8 to match what printed() gives.
std::string bulletLine(const std::string& text) { return platform::cp437ToUtf8(std::string(1, bullet)) + text; }

// Lines as the fake console recorded them, turned into UTF-8 like the headless output.
std::vector<std::string> printed(const platform::FakeConsole& console) {
  std::vector<std::string> out;
  for (const std::string& line : console.lines) out.push_back(platform::cp437ToUtf8(line));
  return out;
}

TEST(SetupExchangeFiles, SizesFollowChatsAndChatters) {
  struct Case {
    int chats, chatters;
    int64_t bytes;
  };
  // A chat costs 756 bytes (755 in CHATS.CHT, 1 in LOCKS.CHT) and a chatter 315 (252 + 60 + 2 + 1
  // in the other four files). So 2 chats and 20 chatters need 1512 + 6300 = 7812.
  for (const Case& c : {Case{1, 2, 1386}, Case{2, 20, 7812}, Case{20, 250, 93870}}) {
    const ExchangeFileSize size = exchangeFileSize(sized("/x/", c.chats, c.chatters));
    EXPECT_EQ(size.files, 6);
    EXPECT_EQ(size.bytes, c.bytes) << c.chats << " " << c.chatters;
  }
  // chatCount follows chatsToSelect, as the written file will have it.
  Configuration c = sized("/x/", 3, 2);
  // This count must have no effect: 3 chats and 2 chatters give 2268 + 630 = 2898, where 9 chats
  // would give 7434.
  c.chatCount = 9;
  EXPECT_EQ(exchangeFileSize(c).bytes, 3 * 756 + 2 * 315);
}

TEST(SetupExchangeFiles, ImagesHoldTheInitialRecords) {
  const auto images = exchangeFileImages(sized("/x/", 1, 2));
  ASSERT_EQ(images.size(), 6u);
  const std::pair<const char*, size_t> expected[] = {{"CHATS.CHT", 755},  {"CHATSTXT.CHT", 504},
                                                     {"PRIVATE.CHT", 120}, {"NOTIFY.CHT", 4},
                                                     {"CHANNELS.CHT", 2},  {"LOCKS.CHT", 1}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(images[i].name, expected[i].first);
    EXPECT_EQ(images[i].bytes.size(), expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(images[0].bytes, std::string(755, ' '));
  // A text record is two zero bytes and 250 blanks, 252 in all, so two chatters take 504.
  const std::string textRecord = std::string(2, '\0') + std::string(250, ' ');
  EXPECT_EQ(images[1].bytes, textRecord + textRecord);
  EXPECT_EQ(images[2].bytes, std::string(120, ' '));
  // The length 4 has to be given because the literal holds zero bytes, where a plain C string
  // would end. Every chatter starts with the pair 0, 0xFF.
  EXPECT_EQ(images[3].bytes, std::string("\0\xff\0\xff", 4));
  EXPECT_EQ(images[4].bytes, std::string(2, '\0'));
  EXPECT_EQ(images[5].bytes, "!");

  const auto three = exchangeFileImages(sized("/x/", 1, 3));
  EXPECT_EQ(three[3].bytes, std::string("\0\xff\0\xff\0\xff", 6));
}

// Values out of range are raised before sizing: 0 chats count as 1, -5 chatters and -3 users as 0.
// What remains is one chat record without slots, 51 bytes, and one lock byte, hence 52.
TEST(SetupExchangeFiles, OddStoredValuesGiveSaneSizes) {
  Configuration c = sized("/x/", 0, -5);
  c.maxUsersPerChat = -3;
  const auto images = exchangeFileImages(c);
  EXPECT_EQ(images[0].bytes.size(), 51u);  // one chat (at least one), no member slots
  EXPECT_EQ(images[1].bytes.size(), 0u);
  EXPECT_EQ(exchangeFileSize(c).bytes, 52);
}

TEST(SetupExchangeFiles, GenerationWritesTheSixFilesAndSaysSo) {
  test::SetupFixture f;
  gabbler::Setup s = f.pageSetup(sized(f.dir.path(), 1, 2));
  generateExchangeFiles(s);
  const std::string d = f.dir.path();
  const auto lines = printed(f.console);
  // Four lines of preparation, then one for each of the six files.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], bulletLine(" Checking whether the .CHT files are in use by chatters!"));
  EXPECT_EQ(lines[1], bulletLine(" No .CHT files yet, will be generated"));
  EXPECT_EQ(lines[2], "> Bytes needed for .CHT files : 1386");
  EXPECT_TRUE(startsWith(lines[3], "> Bytes available in " + d + " : ")) << lines[3];
  const char* names[] = {"CHATS.CHT", "CHATSTXT.CHT", "PRIVATE.CHT", "NOTIFY.CHT", "CHANNELS.CHT", "LOCKS.CHT"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[size_t(4 + i)], bulletLine(" Writing " + d + names[i]));
  for (const auto& image : exchangeFileImages(s.config)) EXPECT_EQ(f.dir.read(image.name), image.bytes);
}

// Files are written over from their start and not truncated: two chats put two lock bytes over the
// first two x and leave three. Two existing files out of six are enough for the in-use test to say
// that no chatters are present, instead of that there are no files yet.
TEST(SetupExchangeFiles, AnExistingFileIsOverwrittenNotShortened) {
  test::SetupFixture f;
  f.dir.write("LOCKS.CHT", "xxxxx");
  f.dir.write("NOTIFY.CHT", std::string(10, 'n'));
  gabbler::Setup s = f.pageSetup(sized(f.dir.path(), 2, 2));
  generateExchangeFiles(s);
  EXPECT_EQ(f.dir.read("LOCKS.CHT"), "!!xxx");
  EXPECT_EQ(f.dir.read("NOTIFY.CHT"), std::string("\0\xff\0\xff", 4) + "nnnnnn");
  EXPECT_EQ(printed(f.console)[1], bulletLine(" Everything alright, no chatters present."));
}

TEST(SetupExchangeFiles, ADoorHoldingNotifyOpenEndsTheSetup) {
  test::SetupFixture f;
  gabbler::Setup s = f.pageSetup(sized(f.dir.path(), 1, 2));
  // The files must exist first: in an empty directory the in-use test would report that there are
  // none yet and pass.
  for (const auto& image : exchangeFileImages(s.config)) f.dir.write(image.name, image.bytes);
  const std::string notify = f.dir / "NOTIFY.CHT";
  {
    // A door in a chat keeps NOTIFY.CHT open, shared, in its own process.
    HeldChild door([&] {
      platform::PosixFiles files;
      platform::Handle h;
      return files.open(notify, platform::Access::readWrite, platform::Share::denyNone,
                        platform::openExisting, h);
    });
    ASSERT_TRUE(door.ready());
    // A try block instead of EXPECT_THROW, because the exit status has to be read from the
    // exception. Reaching FAIL means the call returned normally.
    try {
      testExchangeFilesFree(s);
      FAIL() << "the setup went on while a door held the files";
    } catch (const SetupExit& exit) {
      EXPECT_EQ(exit.status, 1);
    }
    const auto lines = printed(f.console);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], bulletLine(" Error opening " + notify));
    EXPECT_EQ(lines[2], bulletLine(" Somebody is chatting, couldn't exclusively open CHT Files"));
  }
  // The door has left: the test passes again.
  f.console.lines.clear();
  testExchangeFilesFree(s);
  EXPECT_EQ(printed(f.console).back(), bulletLine(" Everything alright, no chatters present."));
}

// Doors in a chat hold their channels' liveness locks: the setup names their lines and
// leaves the files alone; marks of doors that died (no lock) do not stop it.
TEST(SetupExchangeFiles, DoorsInAChatAreNamedByLineAndDeadOnesDoNotCount) {
  test::SetupFixture f;
  gabbler::Setup s = f.pageSetup(sized(f.dir.path(), 1, 4));
  for (const auto& image : exchangeFileImages(s.config)) f.dir.write(image.name, image.bytes);
  f.dir.write("CHANNELS.CHT", std::string("\x05\x02\xFF\x09", 4));  // 4 died (line 9)
  {
    HeldChild doors([&] {
      static platform::PosixFiles files;
      platform::Handle h = platform::noHandle;
      int err = files.open(f.dir / "CHANNELS.CHT", platform::Access::readWrite, platform::Share::denyNone,
                           platform::openExisting | platform::lockOnly, h);
      for (int c = 1; c <= 3 && err == 0; ++c) err = files.lock(h, livenessOffset(c), 1);
      return err;
    });
    ASSERT_TRUE(doors.ready());
    EXPECT_EQ(linesInChat(s), (std::vector<int>{0, 2, 5}));
    try {
      testExchangeFilesFree(s);
      FAIL() << "the setup went on while doors were in a chat";
    } catch (const SetupExit& exit) {
      EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(printed(f.console).back(),
              bulletLine(" Somebody is chatting on BBS line 0, 2, 5, the CHT Files stay as they are"));
  }
  // CHANNELS.CHT still holds all four marks here. The child's locks went with it, and that alone
  // empties the list.
  EXPECT_TRUE(linesInChat(s).empty());
  f.console.lines.clear();
  testExchangeFilesFree(s);
  EXPECT_EQ(printed(f.console).back(), bulletLine(" Everything alright, no chatters present."));
}

// Files whose free space and writes a test decides.
struct ScriptedFiles : platform::PosixFiles {
  int64_t space = 1 << 30;
  std::string failWritesTo;
  // write() gets a handle and no path, so open() notes the path of each handle it gives out. A
  // handle number used again takes the newer path.
  std::map<platform::Handle, std::string> paths;
  int open(const std::string& path, platform::Access a, platform::Share sh, unsigned flags,
           platform::Handle& h) override {
    const int err = PosixFiles::open(path, a, sh, flags, h);
    if (err == 0) paths[h] = path;
    return err;
  }
  int write(platform::Handle h, int64_t at, const void* data, size_t n) override {
    // An empty failWritesTo switches the failures off; it is tested first because every path ends
    // with the empty string. Matching the ending lets a test give a bare file name.
    if (!failWritesTo.empty() && endsWith(paths[h], failWritesTo)) {
      // Half of the bytes really go to the file before the error is reported, so the caller has a
      // partial file to clean up.
      PosixFiles::write(h, at, data, n / 2);  // a disk that filled up halfway
      return platform::dosError::diskFull;
    }
    return PosixFiles::write(h, at, data, n);
  }
  int64_t freeSpace(const std::string&) override { return space; }
};

TEST(SetupExchangeFiles, FreeSpaceFailuresEndBeforeAnythingIsWritten) {
  struct Case {
    int64_t space;
    std::string lastLine;
  };
  // 1385 is one byte short of the 1386 that one chat and two chatters need, so it tests the exact
  // limit. -1 is a failed query and must get its own message, not pass for a small disk.
  for (const Case& c : {Case{1385, "! Not enough room to store .CHT files in "},
                        Case{-1, "! Error requesting free space for "}}) {
    test::SetupFixture f;
    ScriptedFiles files;
    files.space = c.space;
    f.files = &files;
    gabbler::Setup s = f.pageSetup(sized(f.dir.path(), 1, 2));
    EXPECT_THROW(generateExchangeFiles(s), SetupExit);
    EXPECT_EQ(printed(f.console).back(), c.lastLine + f.dir.path());
    EXPECT_FALSE(f.dir.exists("CHATS.CHT"));
  }
}

TEST(SetupExchangeFiles, AWriteFailureRemovesTheHalfWrittenFileAndWritesNoConfiguration) {
  test::SetupFixture f;
  ScriptedFiles files;
  files.failWritesTo = "CHATSTXT.CHT";
  f.files = &files;
  Configuration c = sized(f.dir.path(), 1, 2);
  // Saved through the fixture's real files, so the scripted failure cannot touch it. Its bytes are
  // kept to show that the failed run leaves the configuration alone.
  ASSERT_EQ(writeConfiguration(f.posixFiles, f.dir.path(), c), 0);
  const std::string before = f.dir.read("GABBLER.DAT");
  f.dir.write("CHATSTXT.CHT", "old");

  EXPECT_EQ(f.run("/R"), 1);
  EXPECT_EQ(platform::cp437ToUtf8(f.console.lines.back()),
            bulletLine(" Unable to write " + f.dir.path() + "CHATSTXT.CHT"));
  // The writing order decides what is left: CHATS.CHT came before the failure and stays,
  // CHATSTXT.CHT is removed although an old one stood there, and PRIVATE.CHT was never reached.
  EXPECT_TRUE(f.dir.exists("CHATS.CHT"));
  EXPECT_FALSE(f.dir.exists("CHATSTXT.CHT"));
  EXPECT_FALSE(f.dir.exists("PRIVATE.CHT"));
  EXPECT_EQ(f.dir.read("GABBLER.DAT"), before);

  // A missing file is no sign of a chatter: the next run makes everything anew.
  files.failWritesTo.clear();
  EXPECT_EQ(f.run("/R"), 0);
  for (const auto& image : exchangeFileImages(c)) EXPECT_EQ(f.dir.read(image.name), image.bytes);
}

}  // namespace
}  // namespace gabbler
