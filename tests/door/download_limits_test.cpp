// The BBS's download limits: LIMITS.RA, LIMITS.BBS and both LIMITS.CTL dialects.
#include "door/download/limits.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "common/bytes.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using test::ExchangeFixture;

// A binary limits record: the level, then word i = 100 * i (so the word read is visible),
// file ratio and KB ratio where the layout keeps them.
std::string record(size_t size, uint16_t level, uint16_t fileRatioOffset, uint16_t fileRatio,
                   uint16_t kbRatioOffset, uint16_t kbRatio) {
  std::string r(size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  // Word i sits at byte 2 * i, and the bound keeps both of its bytes inside the record. The level
  // and the ratios must be written after this loop: in the SuperBBS layout the ratios share bytes
  // 18 and 20 with words 9 and 10, and the loop would overwrite them with 900 and 1000.
  for (size_t i = 1; 2 * i + 1 < size && i <= 13; ++i) putU16(p + 2 * i, uint16_t(100 * i));
  putU16(p, level);
  putU16(p + fileRatioOffset, fileRatio);
  putU16(p + kbRatioOffset, kbRatio);
  return r;
}
std::string raRecord(uint16_t level, uint16_t fileRatio = 5, uint16_t kbRatio = 7) {
  // Here the ratios lie behind the thirteen numbered words, at bytes 28 and 30, so all thirteen
  // stay readable as limits.
  return record(raLimitsRecordSize, level, 28, fileRatio, 30, kbRatio);
}
std::string sbbsRecord(uint16_t level, uint16_t fileRatio = 5, uint16_t kbRatio = 7) {
  // The order of the ratios is the reverse of the RA record: KB ratio at 18, file ratio at 20.
  return record(superBbsLimitsRecordSize, level, 20, fileRatio, 18, kbRatio);
}

// In the expected numbers -1 means that no value was found. allowed is separate from that: a row
// can have no daily limit and still leave downloads on.
struct LimitsCase {
  const char* name;
  int bbsType;
  int raVersion;
  const char* fileName;  // "" = none
  std::string content;
  int32_t level;
  int32_t speed;
  bool local;
  int32_t daily, fileRatio, kbRatio;
  bool allowed;  // downloads still on
};
void PrintTo(const LimitsCase& c, std::ostream* os) { *os << c.name; }

// Counting the level as word 0, the limits start at word 2: 300 baud reads 100, 2400 reads 300 and
// 9600 reads 500. Words 7 and 8 are the file and KB ratios, and the extra 77 is there for the
// local session, which takes the last word. The shorter lines test what happens when words are
// missing.
const std::string ctlRa = "10 60 100 200 300 400 500 8 9 77\r\n"
                          "20 60 11 22 33\r\n"
                          "30 60\r\n"
                          "100 120 1000 2000 3000 4000 5000 6 4\n";
// In this dialect 2400 reads word 7, here 800, or the last word if the line is shorter, here 33.
// No ratios are taken from it, and a local session reads word 1.
const std::string ctlQbbs = "10 60 100 200 300 400 500 800 900\r\n"
                            "20 60 11 22 33\r\n";

// The daily value tells which word was read: in the RA2 rows 2400 gives 400, so word 4, and a
// speed without a word of its own or a local session takes word 13. SuperBBS reads word 3 at 2400
// and falls back to it for other speeds and local use. Level 64000 must be read as unsigned, and a
// last record cut short does not count. A level that is not found turns downloads off, but a speed
// that is not found leaves them on without a daily limit.
const LimitsCase limitsCases[] = {
    {"RA2 at 2400", 1, 1, "LIMITS.RA", raRecord(5) + raRecord(10, 3, 4), 10, 2400, false, 400, 3, 4, true},
    {"RA2 at 38400", 1, 1, "LIMITS.RA", raRecord(10), 10, 38400, false, 1200, 5, 7, true},
    {"RA2 at 7200", 1, 1, "LIMITS.RA", raRecord(10), 10, 7200, false, 600, 5, 7, true},
    {"RA2 at an odd speed", 1, 1, "LIMITS.RA", raRecord(10), 10, 57600, false, 1300, 5, 7, true},
    {"RA2 local", 1, 1, "LIMITS.RA", raRecord(10), 10, 9600, true, 1300, 5, 7, true},
    {"RA2 level above 32767", 1, 1, "LIMITS.RA", raRecord(64000), 64000, 2400, false, 400, 5, 7, true},
    {"RA2 zero ratios", 1, 1, "LIMITS.RA", raRecord(10, 0, 0), 10, 2400, false, 400, 0, 0, true},
    {"RA2 no record for the level", 1, 1, "LIMITS.RA", raRecord(5), 10, 2400, false, -1, -1, -1, false},
    {"RA2 short last record", 1, 1, "LIMITS.RA", raRecord(5) + raRecord(10).substr(0, 79), 10, 2400, false, -1, -1, -1, false},
    {"RA2 file missing", 1, 1, "", "", 10, 2400, false, -1, -1, -1, false},
    {"SBBS at 9600", 4, 0, "LIMITS.BBS", sbbsRecord(3) + sbbsRecord(10, 2, 6), 10, 9600, false, 500, 2, 6, true},
    {"SBBS at 38400", 4, 0, "LIMITS.BBS", sbbsRecord(10), 10, 38400, false, 700, 5, 7, true},
    {"SBBS other speed uses 2400", 4, 0, "LIMITS.BBS", sbbsRecord(10), 10, 14400, false, 300, 5, 7, true},
    {"SBBS local uses 2400", 4, 0, "LIMITS.BBS", sbbsRecord(10), 10, 0, true, 300, 5, 7, true},
    {"SBBS garbage", 4, 0, "LIMITS.BBS", std::string(500, '\xFF'), 10, 2400, false, -1, -1, -1, false},
    {"RA1 at 300", 1, 0, "LIMITS.CTL", ctlRa, 10, 300, false, 100, 8, 9, true},
    {"RA1 at 9600", 1, 0, "LIMITS.CTL", ctlRa, 10, 9600, false, 500, 8, 9, true},
    {"RA1 speed not listed, long line", 1, 0, "LIMITS.CTL", ctlRa, 10, 14400, false, -1, 8, 9, true},
    {"RA1 short line, speed not listed", 1, 0, "LIMITS.CTL", ctlRa, 20, 9600, false, 33, -1, -1, true},
    {"RA1 short line, speed listed", 1, 0, "LIMITS.CTL", ctlRa, 20, 1200, false, 22, -1, -1, true},
    {"RA1 two words", 1, 0, "LIMITS.CTL", ctlRa, 30, 9600, false, -1, -1, -1, true},
    {"RA1 local: last word", 1, 0, "LIMITS.CTL", ctlRa, 10, 0, true, 77, -1, -1, true},
    {"RA1 bare LF line", 1, 0, "LIMITS.CTL", ctlRa, 100, 2400, false, 3000, 6, 4, true},
    {"RA1 no line for the level", 1, 0, "LIMITS.CTL", ctlRa, 11, 2400, false, -1, -1, -1, false},
    {"QBBS at 2400", 5, 0, "LIMITS.CTL", ctlQbbs, 10, 2400, false, 800, -1, -1, true},
    {"QBBS short line at 2400", 5, 0, "LIMITS.CTL", ctlQbbs, 20, 2400, false, 33, -1, -1, true},
    {"QBBS short line, speed not listed", 5, 0, "LIMITS.CTL", ctlQbbs, 20, 9600, false, -1, -1, -1, true},
    {"QBBS local: first word after the level", 5, 0, "LIMITS.CTL", ctlQbbs, 10, 0, true, 60, -1, -1, true},
    {"CTL garbage", 5, 0, "LIMITS.CTL", std::string("\x01\x02\xFF 10 garbage\r\n\0\0\0", 20), 10, 2400, false, -1, -1, -1, false},
    {"CTL one huge line", 1, 0, "LIMITS.CTL", std::string(200000, '9') + "\r\n10 1 2 3 4 5 6 7 8\r\n", 10, 2400, false, 4, 7, 8, true},
    {"Maximus has no limits file", 2, 0, "", "", 10, 2400, false, -1, -1, -1, true},
};

class Limits : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(Limits, Table) {
  const LimitsCase& c = GetParam();
  ExchangeFixture f;
  f.door.config.bbsType = int16_t(c.bbsType);
  f.door.config.raVersion = int16_t(c.raVersion);
  f.door.session.bbsEnvDir = f.dir.path();
  // Rows with an empty file name write nothing, which is how the missing file is tested.
  if (*c.fileName) f.dir.write(c.fileName, c.content);
  f.door.session.securityLevel = c.level;
  f.door.session.commSpeed = c.speed;
  f.door.session.localMode = c.local;
  f.door.settings.downloadAllowed = true;
  // Both ratio tests start switched on; otherwise the checks further down could not show that
  // reading the limits switched them off.
  f.door.settings.useKbRatio = f.door.settings.useFileRatio = true;
  readDownloadLimits(f.door);
  EXPECT_EQ(f.door.session.dailyKbLimit, c.daily);
  EXPECT_EQ(f.door.session.fileRatio, c.fileRatio);
  EXPECT_EQ(f.door.session.kbRatio, c.kbRatio);
  EXPECT_EQ(f.door.settings.downloadAllowed, c.allowed);
  // A ratio that is not set (or 0) switches its test off.
  EXPECT_EQ(f.door.settings.useFileRatio, c.fileRatio > 0);
  EXPECT_EQ(f.door.settings.useKbRatio, c.kbRatio > 0);
  if (!c.allowed) {
    // The message carries the level, so a wrongly read level would be noticed here too.
    EXPECT_NE(f.log().find("No Ratio/KBlimits defined for Level " + std::to_string(c.level) +
                           ", Downloading Disabled"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Limits, ::testing::ValuesIn(limitsCases), [](const auto& info) {
  std::string n;
  // The case names contain blanks, commas and colons, none of which are allowed in a test name.
  for (char ch : std::string(info.param.name)) n += std::isalnum((unsigned char)ch) ? ch : '_';
  return n;
});

TEST(LimitsFile, FoundInAnyCaseAndAnnounced) {
  ExchangeFixture f;
  f.door.config.bbsType = 1;
  f.door.config.raVersion = 1;
  f.door.session.bbsEnvDir = f.dir.path();
  // The file is written in small letters, but the announcement further down shows the name in
  // capitals, not as it is on disk.
  f.dir.write("limits.ra", raRecord(10));
  f.door.session.securityLevel = 10;
  f.door.session.commSpeed = 2400;
  f.door.settings.downloadAllowed = true;
  readDownloadLimits(f.door);
  EXPECT_EQ(f.door.session.dailyKbLimit, 400);
  // Asserted because front() on an empty vector is undefined.
  ASSERT_FALSE(f.console.lines.empty());
  EXPECT_EQ(f.console.lines.front(), "\xFE Reading " + f.dir.path() + "LIMITS.RA");
}

TEST(LimitsFile, OtherBbsTypesAreLimitedByTimeOnlyAndSaySo) {
  ExchangeFixture f;
  f.door.config.bbsType = 3;
  // Starts with a limit of 50 so that the -1 below proves it was reset and not just left alone.
  f.door.session.dailyKbLimit = 50;
  f.door.settings.downloadAllowed = true;
  readDownloadLimits(f.door);
  EXPECT_EQ(f.door.session.dailyKbLimit, -1);
  // Unlike a level missing from a limits file, a BBS type without such a file keeps its downloads;
  // the log lines checked next tell the sysop so.
  EXPECT_TRUE(f.door.settings.downloadAllowed);
  EXPECT_NE(f.log().find("Unable to find ratiodata for this BBS, DOWNLOADING IS ONLY LIMITED BY USERS TIME!!"),
            std::string::npos);
  EXPECT_NE(f.log().find("Disable Downloading with GBSETUP if you do not want this."),
            std::string::npos);
}

}  // namespace
}  // namespace gabbler
