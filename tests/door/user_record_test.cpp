// The BBS user records: every layout read from, and written back into, a file of random
// bytes, where only the items of the layout may change.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "common/bytes.hpp"
#include "door/session/caller_data.hpp"
#include "door/session/log.hpp"
#include "door/session/user_record.hpp"
#include "tests/session_support.hpp"

namespace gabbler {
namespace {

using test::DoorFixture;

// The key that ties a layout's places to the values put there. A layout without an item has no
// entry for it; the tests then expect zero or an empty text after reading, and no change after
// writing.
enum Item { name, handle, city, flags, security, speed, port, downloads, downloadKb, uploads,
            uploadKb, kbToday, minutesUsed, screenLines, minutesLeft, pagesMade, ansi, avatar,
            messages, wantsChat };

// Where an item lies: 'P' length-prefixed text, 'C' fixed text of `width`, 'n' a number of
// `width` bytes, 'm' a byte tested with mask `width`.
struct Spot {
  int offset;
  // There is also 'f', the four bytes of user flags.
  char kind;
  int width;
};

struct LayoutCase {
  const char* label;
  int bbsType;
  int raVersion;
  bool timeOnCommandLine;  // SuperBBS "/T"
  const char* fileName;    // on line 7
  std::map<Item, Spot> spots;
};

// The layouts as the BBSs define them.
const std::map<Item, Spot> ra1Spots = {
    {name, {241, 'P', 35}},      {handle, {929, 'P', 35}},     {city, {277, 'P', 25}},
    {flags, {361, 'f', 4}},      {security, {373, 'n', 2}},    {speed, {0, 'n', 2}},
    {downloads, {379, 'n', 2}},  {downloadKb, {383, 'n', 2}},  {uploads, {377, 'n', 2}},
    {uploadKb, {381, 'n', 2}},   {kbToday, {385, 'n', 2}},     {minutesUsed, {387, 'n', 2}},
    {screenLines, {389, 'n', 2}}, {minutesLeft, {435, 'n', 2}}, {pagesMade, {449, 'n', 2}},
    {ansi, {360, 'm', 8}},       {avatar, {392, 'm', 2}},      {messages, {369, 'n', 2}},
    {wantsChat, {475, 'n', 1}}};

// The same items as in ra1Spots; name, city and speed keep their places and the rest lie
// elsewhere. wantsChat at 1317 is the furthest item of all the layouts, so the random record must
// be longer than that.
const std::map<Item, Spot> ra2Spots = {
    {name, {241, 'P', 35}},       {handle, {507, 'P', 35}},      {city, {277, 'P', 25}},
    {flags, {677, 'f', 4}},       {security, {691, 'n', 2}},     {speed, {0, 'n', 2}},
    {downloads, {705, 'n', 2}},   {downloadKb, {713, 'n', 2}},   {uploads, {701, 'n', 2}},
    {uploadKb, {709, 'n', 2}},    {kbToday, {717, 'n', 2}},      {minutesUsed, {721, 'n', 2}},
    {screenLines, {723, 'n', 2}}, {minutesLeft, {1293, 'n', 2}}, {pagesMade, {1303, 'n', 2}},
    {ansi, {675, 'm', 8}},        {avatar, {676, 'm', 2}},       {messages, {689, 'n', 2}},
    {wantsChat, {1317, 'n', 1}}};

// Works on a copy of ra1Spots. It runs while the tables below are being set up, so ra1Spots must
// stay defined above layoutCases.
std::map<Item, Spot> hudsonSpots(bool timeItems) {
  std::map<Item, Spot> s = ra1Spots;
  s.erase(handle);
  s.erase(pagesMade);
  s.erase(wantsChat);
  // With the time from the command line, the record's two minute counters are neither used nor
  // rewritten, so they are taken out.
  if (!timeItems) {
    s.erase(minutesUsed);
    s.erase(minutesLeft);
  }
  return s;
}

// Texts are fixed fields here, numbers are 1, 2 or 4 bytes wide, and there is no entry for the
// file counts, the flags or the minutes used.
const std::map<Item, Spot> opusSpots = {
    {name, {0, 'C', 36}},         {handle, {104, 'C', 32}},     {city, {36, 'C', 36}},
    {security, {138, 'n', 1}},    {speed, {1024, 'n', 2}},      {port, {1026, 'n', 2}},
    {downloadKb, {164, 'n', 4}},  {uploadKb, {160, 'n', 4}},    {kbToday, {168, 'n', 2}},
    {screenLines, {173, 'n', 1}}, {minutesLeft, {1030, 'n', 2}}, {ansi, {146, 'm', 32}},
    {avatar, {147, 'm', 1}},      {messages, {394, 'n', 4}}};

// The single tests below take entries 0, 1 and 2 by index, so new layouts belong at the end.
const LayoutCase layoutCases[] = {
    {"RemoteAccess1", 1, 0, false, "EXITINFO.BBS", ra1Spots},
    {"RemoteAccess2", 1, 1, false, "EXITINFO.BBS", ra2Spots},
    {"QuickBbs", 5, 0, false, "EXITINFO.BBS", hudsonSpots(true)},
    {"SuperBbs", 4, 0, false, "EXITINFO.BBS", hudsonSpots(true)},
    {"SuperBbsWithTime", 4, 0, true, "EXITINFO.BBS", hudsonSpots(false)},
    {"Opus", 3, 0, false, "LASTUS07.DAT", opusSpots},
};

// Values placed in the record before reading.
const std::map<Item, uint32_t> storedValues = {
    {security, 150}, {speed, 19200}, {port, 1}, {downloads, 12}, {downloadKb, 3456},
    {uploads, 7}, {uploadKb, 890}, {kbToday, 45}, {minutesUsed, 20}, {screenLines, 30},
    {minutesLeft, 60}, {pagesMade, 3}, {messages, 77}};

// Overwrites in place and does nothing for a width other than 1, 2 or 4. It must not be given an
// 'm' spot, whose width is a mask: the avatar's 2 would be taken for two bytes.
void putNumber(std::string& image, const Spot& spot, uint32_t value) {
  auto* p = reinterpret_cast<uint8_t*>(image.data()) + spot.offset;
  if (spot.width == 1) p[0] = uint8_t(value);
  if (spot.width == 2) putU16(p, uint16_t(value));
  if (spot.width == 4) putU32(p, value);
}

std::string randomRecord(size_t size, unsigned seed) {
  // mt19937 with a given seed yields the same numbers everywhere, so a failure can be repeated.
  // The noise matters: stray zeros written into a zero-filled record would go unnoticed.
  std::mt19937 random(seed);
  std::string image(size, '\0');
  for (char& c : image) c = char(random() & 0xFF);
  return image;
}

std::string recordFor(const LayoutCase& c) {
  std::string image = randomRecord(1400, 1234);
  auto text = [&](Item item, const std::string& value) {
    if (!c.spots.count(item)) return;
    const Spot s = c.spots.at(item);
    // The bytes after the text stay random, so a reader that ignores the length byte picks up
    // noise.
    if (s.kind == 'P') {
      image[size_t(s.offset)] = char(value.size());
      image.replace(size_t(s.offset + 1), value.size(), value);
    } else {
      std::string field = value;
      field.resize(size_t(s.width), '\0');
      image.replace(size_t(s.offset), field.size(), field);
    }
  };
  text(name, "JOHN SMITH");
  text(handle, "Dark Knight");
  text(city, "Springfield");
  for (const auto& [item, value] : storedValues)
    if (c.spots.count(item)) putNumber(image, c.spots.at(item), value);
  if (c.spots.count(flags)) {
    // The lowest bit is the first flag: 0x01 reads as "X-------" and 0x80 as "-------X".
    const uint8_t bits[4] = {0x01, 0x80, 0x00, 0xFF};
    for (int i = 0; i < 4; ++i) image[size_t(c.spots.at(flags).offset + i)] = char(bits[i]);
  }
  // ANSI on, Avatar off: the other bits are noise the masks must ignore.
  image[size_t(c.spots.at(ansi).offset)] = char(0xFF);
  // Every bit but the mask's own: 0xFD for mask 2, and 0xFE for Opus with mask 1.
  image[size_t(c.spots.at(avatar).offset)] = char(~c.spots.at(avatar).width & 0xFF);
  return image;
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class UserRecords : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void prepare(DoorFixture& f, const LayoutCase& c) {
    f.door.config.bbsType = int16_t(c.bbsType);
    f.door.config.raVersion = int16_t(c.raVersion);
    f.door.session.exitInfoDir = f.dir.path();
    f.door.session.lineText = "7";
    f.door.session.logFileName = f.dir / "TEST.LOG";
    f.door.session.commPort = 1;
    f.door.session.commSpeed = 2400;
    f.door.session.localMode = false;
    // Time that is already set before reading makes the door leave the record's minutes alone.
    if (c.timeOnCommandLine) f.door.session.timeLeft = 1800;
  }
};

TEST_P(UserRecords, ReadEveryItemOfTheLayout) {
  const LayoutCase& c = GetParam();
  DoorFixture f;
  prepare(f, c);
  f.dir.write(c.fileName, recordFor(c));
  std::string nameText;
  ASSERT_TRUE(readBbsUserRecord(f.door, nameText));
  // Reading only hands over the name as text; splitting it into first and last name is a step of
  // its own, needed before the names are checked.
  deriveName(f.door, nameText);
  const SessionState& s = f.door.session;
  EXPECT_TRUE(s.recordRead);
  EXPECT_TRUE(s.callerDataFound);
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "Reading " + (f.dir / c.fileName));
  EXPECT_EQ(s.firstName, "JOHN");
  EXPECT_EQ(s.lastName, "SMITH");
  EXPECT_EQ(s.fullName, "JOHN SMITH");
  EXPECT_EQ(s.handle, c.spots.count(handle) ? "Dark Knight" : "");
  EXPECT_EQ(s.city, "Springfield");
  if (c.spots.count(flags)) {
    EXPECT_EQ(s.userFlags[0], "X-------");
    EXPECT_EQ(s.userFlags[1], "-------X");
    EXPECT_EQ(s.userFlags[2], "--------");
    EXPECT_EQ(s.userFlags[3], "XXXXXXXX");
  }
  EXPECT_EQ(s.securityLevel, 150);
  EXPECT_EQ(s.commSpeed, 19200);
  EXPECT_EQ(s.speedText, "19200");
  if (c.spots.count(port)) {
    EXPECT_EQ(s.commPort, 2);  // stored 0-based
  }
  EXPECT_EQ(s.downloadsCount, c.spots.count(downloads) ? 12 : 0);
  EXPECT_EQ(s.downloadKb, 3456);
  EXPECT_EQ(s.uploadsCount, c.spots.count(uploads) ? 7 : 0);
  EXPECT_EQ(s.uploadKb, 890);
  EXPECT_EQ(s.kbToday, 45);
  EXPECT_EQ(s.userScreenLines, 30);
  EXPECT_EQ(s.messagesPosted, 77);
  EXPECT_EQ(s.pagesMade, c.spots.count(pagesMade) ? 3 : 0);
  EXPECT_EQ(s.terminalMode, TerminalMode::ansi);
  if (c.timeOnCommandLine) {
    EXPECT_EQ(s.timeLeft, 1800);
    EXPECT_EQ(s.minutesUsedToday, 0);
  } else {
    // The stored 60 minutes plus half a minute: 3600 + 30 = 3630 seconds.
    EXPECT_EQ(s.timeLeft, 60 * 60 + 30);
    EXPECT_EQ(s.minutesUsedToday, c.spots.count(minutesUsed) ? 20 : 0);
    // Used and left together: 20 + 60 = 80, or just 60 for Opus, which has no minutes used.
    EXPECT_EQ(s.minutesTotalToday, (c.spots.count(minutesUsed) ? 20 : 0) + 60);
  }
}

TEST_P(UserRecords, WriteBackTouchesOnlyTheListedItems) {
  const LayoutCase& c = GetParam();
  DoorFixture f;
  prepare(f, c);
  const std::string before = recordFor(c);
  f.dir.write(c.fileName, before);
  std::string nameText;
  ASSERT_TRUE(readBbsUserRecord(f.door, nameText));

  SessionState& s = f.door.session;
  // 1859 seconds: the odd 59 are dropped and 30 goes into the record.
  s.timeLeft = 1800 + 59;  // 30 minutes left
  f.door.paging.userPaged = true;
  s.pagesMade = 4;
  // Each new count differs from the stored one, so an item that is not written is noticed.
  s.downloadsCount = 13;
  s.downloadKb = 3500;
  s.kbToday = 99;
  s.messagesPosted = 78;
  writeBackUserRecord(f.door);
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "Rewriting " + (f.dir / c.fileName));

  std::string expected = before;
  // 60 minutes were left at the start and 30 are left now, so 30 more were used: 20 + 60 - 30 =
  // 50.
  const int used = c.spots.count(minutesUsed) ? 20 + 60 - 30 : 0;
  // The uploads are not in this list, nor are the texts, the security level or the speed: they
  // have to come out as they went in.
  const std::map<Item, uint32_t> written = {
      {wantsChat, 1}, {minutesLeft, 30}, {pagesMade, 4}, {minutesUsed, uint32_t(used)},
      {downloads, 13}, {downloadKb, 3500}, {kbToday, 99}, {messages, 78}};
  for (const auto& [item, value] : written)
    if (c.spots.count(item)) putNumber(expected, c.spots.at(item), value);
  const std::string after = f.dir.read(c.fileName);
  ASSERT_EQ(after.size(), before.size());
  // Everything outside the listed items is compared with the random image as well, and the first
  // difference ends the test, so one misplaced write gives one message.
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(uint8_t(after[i]), uint8_t(expected[i])) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(CallerData, UserRecords, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(UserRecord, FrozenTimeLeavesMinutesUsedAsRead) {
  DoorFixture f;
  const LayoutCase& c = layoutCases[0];
  f.door.config.bbsType = 1;
  f.door.session.exitInfoDir = f.dir.path();
  f.door.session.logFileName = f.dir / "TEST.LOG";
  const std::string before = recordFor(c);
  f.dir.write("EXITINFO.BBS", before);
  std::string nameText;
  ASSERT_TRUE(readBbsUserRecord(f.door, nameText));
  f.door.session.timeFrozen = true;
  // With the time running this would count as 20 + 60 - 0 = 80 minutes used. Frozen, the 20 stay,
  // while the minutes left are still written as 0.
  f.door.session.timeLeft = 0;
  writeBackUserRecord(f.door);
  const std::string after = f.dir.read("EXITINFO.BBS");
  EXPECT_EQ(getU16(reinterpret_cast<const uint8_t*>(after.data()) + 387), 20);
  EXPECT_EQ(getU16(reinterpret_cast<const uint8_t*>(after.data()) + 435), 0);
}

TEST(UserRecord, NoMinutesLeftStillGivesThirtySeconds) {
  DoorFixture f;
  f.door.config.bbsType = 5;
  f.door.session.exitInfoDir = f.dir.path();
  std::string image = recordFor(layoutCases[2]);
  // Zero minutes still get the half minute that is added on reading: 0 * 60 + 30 = 30 seconds.
  putU16(reinterpret_cast<uint8_t*>(image.data()) + 435, 0);
  f.dir.write("exitinfo.bbs", image);  // found whatever its case
  std::string nameText;
  ASSERT_TRUE(readBbsUserRecord(f.door, nameText));
  EXPECT_EQ(f.door.session.timeLeft, 30);
}

TEST(UserRecord, RemoteAccess2HandleIsUsedWhenHandlesAreOn) {
  DoorFixture f;
  f.door.config.bbsType = 1;
  f.door.config.raVersion = 1;
  f.door.config.useHandles = 1;
  f.door.session.exitInfoDir = f.dir.path();
  f.dir.write("EXITINFO.BBS", recordFor(layoutCases[1]));
  // Runs the whole way from record to name: the handle "Dark Knight" is split in place of "JOHN
  // SMITH".
  readCallerData(f.door);
  EXPECT_EQ(f.door.session.firstName, "Dark");
  EXPECT_EQ(f.door.session.lastName, "Knight");
}

TEST(UserRecord, MissingRecordFallsBackToTheDropFiles) {
  DoorFixture f;
  f.door.config.bbsType = 1;
  // This directory is not created, so no record is found; the door says so and goes on to the drop
  // files, of which only DOOR.SYS exists.
  f.door.session.exitInfoDir = f.dir / "RA/";
  f.dir.write("DOOR.SYS", "JANE DOE\r\nCOM1\r\n0\r\n10\r\n0\r\n");
  f.door.session.dropFileDoorSys = f.dir / "DOOR.SYS";
  f.door.session.dropFileGabbler = f.dir / "GABBLER1.DEF";
  f.door.session.dropFileDorinfo = f.dir / "DORINFO1.DEF";
  readCallerData(f.door);
  EXPECT_EQ(f.console.lines.at(0), "! Unable to find " + (f.dir / "RA/EXITINFO.BBS"));
  EXPECT_FALSE(f.door.session.recordRead);
  EXPECT_EQ(f.door.session.firstName, "JANE");
}

TEST(UserRecord, ShortRecordEndsTheDoorAndStaysUntouched) {
  for (const LayoutCase& c : layoutCases) {
    SCOPED_TRACE(c.label);
    DoorFixture f;
    f.door.config.bbsType = int16_t(c.bbsType);
    f.door.config.raVersion = int16_t(c.raVersion);
    f.door.session.exitInfoDir = f.dir.path();
    f.door.session.lineText = "7";
    f.door.session.logFileName = f.dir / "TEST.LOG";
    if (c.timeOnCommandLine) f.door.session.timeLeft = 1800;
    // Cut just before the item that lies furthest into the record.
    int last = 0;
    // The file ends where the furthest item would begin: at 929 for the first layout, 1317 for the
    // second and 1030 for Opus. The other items are all there; one missing is enough to refuse the
    // record.
    for (const auto& [item, spot] : c.spots) last = std::max(last, spot.offset);
    const std::string shortImage = recordFor(c).substr(0, size_t(last));
    f.dir.write(c.fileName, shortImage);
    // Stays -1 if nothing is thrown, so a door that carries on fails the test.
    int errorlevel = -1;
    try {
      readCallerData(f.door);
    } catch (const DoorExit& exit) {
      errorlevel = exit.errorlevel;
    }
    EXPECT_EQ(errorlevel, 99);
    EXPECT_EQ(f.dir.read(c.fileName), shortImage);
    const auto log = test::logLines(f.dir.read("TEST.LOG"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].substr(0, 2), "! ");
    EXPECT_NE(log[0].find(c.fileName + std::string(" is too short for a ")), std::string::npos) << log[0];
  }
}

TEST(UserRecord, RecordGoneAtExit) {
  for (bool local : {false, true}) {
    DoorFixture f;
    f.door.config.bbsType = 1;
    f.door.session.exitInfoDir = f.dir.path();
    f.door.session.logFileName = f.dir / "TEST.LOG";
    f.door.session.localMode = local;
    f.dir.write("EXITINFO.BBS", recordFor(layoutCases[0]));
    std::string nameText;
    ASSERT_TRUE(readBbsUserRecord(f.door, nameText));
    // Removed between reading and writing back. The door must not create a new file; it reports
    // the loss in the log for a remote caller, and on the console without a log entry for a local
    // one.
    std::filesystem::remove(f.dir / "EXITINFO.BBS");
    f.door.session.localView = local;
    writeBackUserRecord(f.door);
    EXPECT_FALSE(f.dir.exists("EXITINFO.BBS"));
    const auto log = test::logLines(f.dir.read("TEST.LOG"));
    if (local) {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(f.console.lines.back(), bulletPrefix + "Unable to pass user's changed data to the BBS");
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_NE(log[0].find((f.dir / "EXITINFO.BBS") + " not found, unable to pass user's changed data to the BBS"),
                std::string::npos);
    }
  }
}

TEST(UserRecord, RecordHeldByTheBbsIsLeftAlone) {
  DoorFixture f;
  f.door.config.bbsType = 1;
  f.door.session.exitInfoDir = f.dir.path();
  f.door.session.logFileName = f.dir / "TEST.LOG";
  const std::string image = recordFor(layoutCases[0]);
  f.dir.write("EXITINFO.BBS", image);
  std::string nameText;
  ASSERT_TRUE(readBbsUserRecord(f.door, nameText));
  f.door.paging.userPaged = true;
  platform::PosixFiles other;
  platform::Handle held = platform::noHandle;
  // A second opener holds the file and denies others the right to write, so the door's own opening
  // fails with 32, the code for a sharing violation. The handle must stay open until
  // writeBackUserRecord returns.
  ASSERT_EQ(other.open(f.dir / "EXITINFO.BBS", platform::Access::read, platform::Share::denyWrite,
                       platform::openExisting, held),
            0);
  writeBackUserRecord(f.door);
  other.close(held);
  EXPECT_EQ(f.dir.read("EXITINFO.BBS"), image);
  EXPECT_NE(f.dir.read("TEST.LOG").find("Error 32 opening " + (f.dir / "EXITINFO.BBS")), std::string::npos);
}

TEST(UserRecord, NothingWrittenWithoutARecordRead) {
  DoorFixture f;
  f.door.config.bbsType = 1;
  // The path is set and the file exists, but no read has taken place, so the door has no values of
  // this caller and must not write.
  f.door.session.userRecordPath = f.dir / "EXITINFO.BBS";
  const std::string image = recordFor(layoutCases[0]);
  f.dir.write("EXITINFO.BBS", image);
  writeBackUserRecord(f.door);
  EXPECT_EQ(f.dir.read("EXITINFO.BBS"), image);
}

}  // namespace
}  // namespace gabbler
