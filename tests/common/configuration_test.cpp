/*
 * Pins down the file form of the configuration: the byte layout, the round trip through the writer
 * and both readers, the normalising on write, and the rules by which the setup's reader and the
 * door's reader accept or refuse a file. Many cases take a valid image from encodeConfiguration
 * and spoil one thing in it, such as the format number or the length, so that a failure points at
 * one rule. Where a reader or the writer is tested, it works on real files in a TempDir.
 */
#include <gtest/gtest.h>

#include "common/bytes.hpp"
#include "common/configuration.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

using test::TempDir;

// The values are odd but must survive normalising unchanged, because the round trip compares what
// was read with this record. That is why chatCount does not exceed chatsToSelect.
Configuration oddConfiguration(const std::string& home) {
  Configuration c = defaultConfiguration(home);
  // Values whose bytes are CR, LF and ^Z must survive the line-oriented parts of the file.
  c.maxChatters = 0x0D0A;
  c.inactivityTimeout = -1;
  c.scrollPercent = 0x1A1A;
  c.chatsToSelect = 20;
  c.chatCount = 20;
  c.levelPrivateOneLiner = 0x0A0D1A0D;
  c.sysopLevel = -2;
  c.levelForceUsers = 99999;
  c.multiColor = 1;
  c.charZone2Above = 256;
  // The blank after "9:00" fills the five characters an hour takes in the file.
  c.pageHours[0] = {"9:00 ", "24:00"};
  c.pageHours[6] = {"00:00", "00:00"};
  c.holidayMessage = "Away, \"really\", back soon";
  c.defaultSubject = "  leading blanks stay";
  // An empty text still takes a line of its own. If it were skipped, the texts after it would move
  // up by one field.
  c.bbsName = "";
  c.spyMode = 1;
  c.statsDir = "/var/lib/gabbler/";
  return c;
}

// The two text lines take 18 + 5 = 23 bytes and the fixed-size part 154, so the first text,
// pageShellCommand, starts at byte 177.
TEST(Configuration, WriterLayoutIsByteExact) {
  Configuration c = defaultConfiguration("/g/");
  std::string image = encodeConfiguration(c);
  ASSERT_EQ(image.substr(0, 23), std::string("Gabbler (C) 1994\r\n25 \r\n"));
  EXPECT_EQ(image.substr(23, 10), "09:0022:00");
  // Offsets below count from the end of the two text lines. Seven days with two hours of five
  // characters fill the first 70 bytes, and maxChatters follows.
  const auto* a = reinterpret_cast<const uint8_t*>(image.data()) + 23;
  EXPECT_EQ(getI16(a + 70), 20);     // maxChatters
  EXPECT_EQ(getI16(a + 76), 2);      // chatCount
  EXPECT_EQ(getI16(a + 84), 196);    // separatorChar
  EXPECT_EQ(getI32(a + 94), 64000);  // sysopLevel
  EXPECT_EQ(getI16(a + 140), 5);     // quickTypeBuffer
  EXPECT_EQ(getI32(a + 148), 64000); // levelForceUsers
  size_t texts = 0;
  // Each text costs its length plus two bytes for CR LF.
  auto add = [&](const std::string& s) { texts += s.size() + 2; };
  for (const std::string* s :
       {&c.pageShellCommand, &c.userDoesText, &c.holidayMessage, &c.sysopName, &c.forceShellCommand,
        &c.tagFileDir, &c.filesControlPath, &c.semaphoreDir, &c.exchangeDir, &c.logFile, &c.bbsName,
        &c.pageTunePath, &c.messageBasePath, &c.tempDir, &c.defaultSubject, &c.copyDrives,
        &c.bannerShellCommand, &c.spyDir, &c.statsDir})
    add(*s);
  EXPECT_EQ(image.size(), 23 + 154 + 6 + texts);
  EXPECT_EQ(image.substr(23 + 154, c.pageShellCommand.size() + 2), c.pageShellCommand + "\r\n");
}

TEST(Configuration, RoundTripThroughBothReaders) {
  TempDir dir;
  platform::PosixFiles files;
  // A field missing from the file shows up only if its written value differs from that in a fresh
  // Configuration, so the defaults alone would not be enough.
  for (const Configuration& written : {defaultConfiguration(dir.path()), oddConfiguration(dir.path())}) {
    ASSERT_EQ(writeConfiguration(files, dir.path(), written), 0);
    Configuration setup, door;
    EXPECT_EQ(readConfigurationForSetup(files, dir.path(), setup), SetupReadResult::ok);
    std::string message;
    EXPECT_EQ(readConfigurationForDoor(files, dir.path(), door, message), DoorReadResult::ok) << message;
    EXPECT_EQ(setup, written);
    EXPECT_EQ(door, written);
  }
}

// chatCount is bounded by chatsToSelect: 0 is raised to 1, and 7 then comes down to 1. The round
// trip above keeps a count of 20 because 20 can be selected there.
TEST(Configuration, WritingNormalises) {
  TempDir dir;
  platform::PosixFiles files;
  Configuration c = defaultConfiguration(dir.path());
  c.chatsToSelect = 0;
  c.chatCount = 7;
  c.maxUsersPerChat = 40;
  ASSERT_EQ(writeConfiguration(files, dir.path(), c), 0);
  Configuration back;
  ASSERT_EQ(readConfigurationForSetup(files, dir.path(), back), SetupReadResult::ok);
  EXPECT_EQ(back.chatsToSelect, 1);
  EXPECT_EQ(back.chatCount, 1);
  EXPECT_EQ(back.maxUsersPerChat, 16);
  EXPECT_FALSE(dir.exists("GABBLER.$$$"));
}

// The limit for "no configuration yet" lies between ten and eleven bytes: ten count as a new
// configuration, eleven as a damaged file.
TEST(Configuration, SetupReaderRules) {
  struct Case {
    const char* name;
    std::string content;
    SetupReadResult expected;
  };
  std::string good = encodeConfiguration(defaultConfiguration("/x/"));
  std::string v24 = good;
  // Position 18 is the start of the second line, after 16 characters and CR LF, where the format
  // number stands.
  v24.replace(18, 2, "24");
  std::string v23 = good;
  v23.replace(18, 2, "23");
  const Case cases[] = {
      {"absent", "", SetupReadResult::newConfiguration},
      {"ten bytes", "0123456789", SetupReadResult::newConfiguration},
      {"eleven bytes", "01234567890", SetupReadResult::truncated},
      {"format 23", v23, SetupReadResult::tooOld},
      {"format 24", v24, SetupReadResult::ok},
      {"format 25", good, SetupReadResult::ok},
      {"truncated", good.substr(0, good.size() - 7), SetupReadResult::truncated},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Empty content stands for a missing file, so nothing is written before the reader runs.
    if (!c.content.empty()) dir.write("GABBLER.DAT", c.content);
    platform::PosixFiles files;
    Configuration cfg;
    EXPECT_EQ(readConfigurationForSetup(files, dir.path(), cfg), c.expected) << c.name;
    if (c.content.empty()) {
      EXPECT_TRUE(dir.exists("GABBLER.DAT")) << "an empty file is left";
    }
  }
}

// The door is stricter than the setup: it refuses format 24, which the setup still reads, and the
// signature must match in case.
TEST(Configuration, DoorReaderRules) {
  std::string good = encodeConfiguration(defaultConfiguration("/x/"));
  std::string v24 = good;
  v24.replace(18, 2, "24");
  std::string lowerSignature = good;
  lowerSignature.replace(0, 7, "GABBLER");
  struct Case {
    const char* name;
    std::string content;
    DoorReadResult expected;
  };
  const Case cases[] = {{"format 24", v24, DoorReadResult::notAcceptable},
                        {"signature case", lowerSignature, DoorReadResult::notAcceptable},
                        {"garbage", "\x1a\x00garbage", DoorReadResult::notAcceptable},
                        {"good", good, DoorReadResult::ok}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("GABBLER.DAT", c.content);
    platform::PosixFiles files;
    Configuration cfg;
    std::string message;
    EXPECT_EQ(readConfigurationForDoor(files, dir.path(), cfg, message), c.expected) << c.name;
    if (c.expected != DoorReadResult::ok) {
      EXPECT_EQ(message, "GABBLER.DAT is incorrect or from wrong GBSETUP, use GBSETUP V2.51");
    }
  }
  // A missing file has its own result and a message that starts with the full path, unlike a file
  // with wrong content.
  TempDir empty;
  platform::PosixFiles files;
  Configuration cfg;
  std::string message;
  EXPECT_EQ(readConfigurationForDoor(files, empty.path(), cfg, message), DoorReadResult::notFound);
  EXPECT_EQ(message, empty.path() + "GABBLER.DAT NOT FOUND, USE GBSETUP");
}

// A control byte as the line character would reach every caller's terminal as a command.
TEST(Configuration, AControlByteAsLineCharacterReadsAsTheDefault) {
  // 0, 13, 27 and 31 are control codes, 256 and -1 do not fit a byte; these six must read as 196.
  // 32 is the lowest value kept, and 205 is an ordinary one.
  for (int16_t value : {0, 13, 27, 31, 256, -1, 32, 205}) {
    Configuration c = defaultConfiguration("/x/");
    c.separatorChar = value;
    TempDir dir;
    // Encoded and stored directly, so the value does not pass through writeConfiguration, which
    // normalises.
    dir.write("GABBLER.DAT", encodeConfiguration(c));
    platform::PosixFiles files;
    Configuration door, setup;
    std::string message;
    ASSERT_EQ(readConfigurationForDoor(files, dir.path(), door, message), DoorReadResult::ok);
    readConfigurationForSetup(files, dir.path(), setup);
    const int16_t expected = value >= 32 && value <= 255 ? value : 196;
    EXPECT_EQ(door.separatorChar, expected) << value;
    EXPECT_EQ(setup.separatorChar, expected) << value;
  }
}

// The marker in bbsName shows that the reader fills the caller's record only once the whole file
// has proved good; a cut near the end would otherwise leave a mix of old and new values.
TEST(Configuration, EveryTruncationIsRefusedAndLeavesTheRecordAlone) {
  std::string good = encodeConfiguration(defaultConfiguration("/x/"));
  TempDir dir;
  platform::PosixFiles files;
  // Only the final LF may go missing: the CR already ends the last value.
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    dir.write("GABBLER.DAT", good.substr(0, n));
    Configuration cfg;
    cfg.bbsName = "untouched";
    std::string message;
    ASSERT_NE(readConfigurationForDoor(files, dir.path(), cfg, message), DoorReadResult::ok) << n;
    ASSERT_EQ(cfg.bbsName, "untouched") << n;
  }
}

}  // namespace
}  // namespace gabbler
