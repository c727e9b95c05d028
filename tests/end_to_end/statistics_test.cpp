// GBSTAT.DAT: the 120-byte records, the door's update at exit (kinds, minutes, short and
// odd files, many doors at once) and the setup's viewer and export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>

#include "common/bytes.hpp"
#include "common/statistics_file.hpp"
#include "door/session/statistics.hpp"
#include "setup/statistics_export.hpp"
#include "setup/statistics_table.hpp"
#include "setup/statistics_viewer.hpp"
#include "tests/support/door_fixture.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::DoorFixture;
using test::TempDir;

// Counter `index` of month `month` (1..12) in the file's bytes.
int32_t counterAt(const std::string& bytes, int month, int index) {
  // Months count from 1 and counters from 0, four bytes apart: month 3, counter 1 is read at 2 *
  // 120 + 4 = 244. There is no bounds check, so the string must reach to the end of that counter.
  return getI32(reinterpret_cast<const uint8_t*>(bytes.data()) + (month - 1) * 120 + index * 4);
}

// The encoder gets a bare pointer, so the buffer has to have the full 120 bytes before the call.
std::string recordBytes(const StatisticsRecord& r) {
  std::string out(120, '\0');
  encodeStatisticsRecord(r, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

StatisticsRecord recordWith(int index, int32_t value) {
  StatisticsRecord r;
  r.counters[size_t(index)] = value;
  return r;
}

TEST(StatisticsRecord, TwentyOneCountersThenThirtySixZeros) {
  StatisticsRecord r;
  // The values run 1, -2, 3, -4 and so on, so no two slots are alike and a swapped or shifted
  // counter shows up, as does a lost sign.
  for (size_t i = 0; i < r.counters.size(); ++i) r.counters[i] = int32_t(i + 1) * (i % 2 ? -1 : 1);
  const std::string bytes = recordBytes(r);
  ASSERT_EQ(bytes.size(), 120u);
  // Little-endian two's complement: 1 is 01 00 00 00 and -2 is FE FF FF FF. The 21 counters take
  // 84 bytes, which leaves 36 up to the record's 120.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\0\0\0\xFE\xFF\xFF\xFF", 8));
  EXPECT_EQ(bytes.substr(84), std::string(36, '\0'));
  EXPECT_EQ(decodeStatisticsRecord(reinterpret_cast<const uint8_t*>(bytes.data())), r);
  EXPECT_EQ(statisticsLabels[0], "On-line Starts");
  EXPECT_EQ(statisticsLabels[20], "Sysop   Macros");
  // The viewer and the export put their number columns straight behind the label, so a label of
  // another length would shift a whole row.
  for (const std::string& label : statisticsLabels) EXPECT_EQ(label.size(), 14u) << label;
}

TEST(StatisticsRecord, SessionMinutes) {
  struct Case {
    int32_t start, now, minutes;
  };
  // At about 18.2 ticks a second, 546 ticks are 30 seconds and 1110 are 61. The results agree with
  // whole minutes plus one: 0 seconds give 1, 61 give 2 and an hour gives 61. In the midnight case
  // `now` is smaller than `start`, and the difference must not come out negative.
  const Case cases[] = {
      {1000, 1000 + 546, 1},      // 30 seconds
      {1000, 1000 + 1110, 2},     // 61 seconds
      {0, 0, 1},                  // no time at all still counts
      {1572000, 1000, 2},         // across midnight: 2085 ticks, 115 seconds
      {5000, 5000 + 18207 * 36 / 10, 61},  // one hour
  };
  for (const Case& c : cases)
    EXPECT_EQ(sessionMinutes(c.start, c.now), c.minutes) << c.start << " " << c.now;
}

TEST(StatisticsRecord, CountersStopAtTheEndOfTheirRange) {
  // A counter's index is 3 * item + kind, since the three session kinds stand side by side under
  // each item; 7 items make the 21 counters. The time counter starts one below the limit, so
  // adding 5 minutes has to stop at the maximum instead of wrapping to a negative number.
  StatisticsRecord r = recordWith(3 * statisticsItem::time + sessionKind::local,
                                  std::numeric_limits<int32_t>::max() - 1);
  SessionFigures f;
  f.kind = sessionKind::local;
  f.minutes = 5;
  addSession(r, f);
  EXPECT_EQ(r.counters[3 * statisticsItem::time + sessionKind::local],
            std::numeric_limits<int32_t>::max());
  // The session's start is still counted although its time counter is full: the limit works per
  // counter.
  EXPECT_EQ(r.counters[3 * statisticsItem::starts + sessionKind::local], 1);
}

// --- the door's update ---

struct StatisticsDoor : DoorFixture {
  StatisticsDoor() { door.session.logFileName = dir / "GABBLER.LOG"; }
  // Reads the file anew on each call, so the result shows the state at that moment and not the
  // state when the fixture was made.
  std::string file() const { return dir.read("GBSTAT.DAT"); }
};

TEST(DoorStatistics, NoFileAndASessionInMarchMakeThreeRecords) {
  StatisticsDoor f;  // the fake clock stands in March
  f.door.session.sessionMessages = 2;
  f.door.transfer.sessionKb = 300;
  f.door.transfer.sessionFiles = 4;
  f.door.paging.pagesStatistic = 1;
  f.door.macros.macrosUsed = 7;
  // 61 seconds, just over a minute, are booked as 2 in the time counter below.
  f.clock.advanceSeconds(61);
  updateStatistics(f.door);
  const std::string bytes = f.file();
  // March is the third record, so a new file needs 3 * 120 = 360 bytes, with January and February
  // filled with zeros to keep March at offset 240.
  ASSERT_EQ(bytes.size(), 360u);
  EXPECT_EQ(bytes.substr(0, 240), std::string(240, '\0'));
  StatisticsRecord expected;
  const int local = sessionKind::local;
  expected.counters[3 * statisticsItem::starts + local] = 1;
  expected.counters[3 * statisticsItem::time + local] = 2;
  expected.counters[3 * statisticsItem::savedMessages + local] = 2;
  expected.counters[3 * statisticsItem::downloadKb + local] = 300;
  expected.counters[3 * statisticsItem::downloadFiles + local] = 4;
  expected.counters[3 * statisticsItem::sysopPages + local] = 1;
  expected.counters[3 * statisticsItem::macros + local] = 7;
  // Comparing the whole record also proves that the counters of the other two session kinds stayed
  // at zero.
  EXPECT_EQ(bytes.substr(240), recordBytes(expected));
  EXPECT_NE(f.console.lines.back().find("Updating Statistics"), std::string::npos);
}

TEST(DoorStatistics, SessionKinds) {
  struct Case {
    const char* name;
    int32_t level;
    bool localMode;
    int kind;
  };
  // The security level is looked at before the local flag: with 64000 or 65000 a session counts as
  // sysop whether it is local or remote. With level 100 the flag decides between local and
  // on-line.
  const Case cases[] = {
      {"remote caller", 100, false, sessionKind::onLine},
      {"local caller", 100, true, sessionKind::local},
      {"sysop, remote", 64000, false, sessionKind::sysop},
      {"sysop, local", 65000, true, sessionKind::sysop},
  };
  for (const Case& c : cases) {
    StatisticsDoor f;
    f.door.session.securityLevel = c.level;
    f.door.session.localMode = c.localMode;
    // Half a minute is booked as 1, the same number as the one start, so both expectations below
    // can use the same expression. The loop over the kinds also checks that the other two stay at
    // 0.
    f.clock.advanceSeconds(30);
    updateStatistics(f.door);
    const std::string bytes = f.file();
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(counterAt(bytes, 3, 3 * statisticsItem::starts + kind), kind == c.kind ? 1 : 0)
          << c.name;
      EXPECT_EQ(counterAt(bytes, 3, 3 * statisticsItem::time + kind), kind == c.kind ? 1 : 0)
          << c.name;
    }
  }
}

TEST(DoorStatistics, AShortFileIsExtendedAndItsPartialRecordReplaced) {
  StatisticsDoor f;
  f.clock.set(DateTime{2026, 2, 10, 12, 0, 0, 2});
  // The start has to be taken again after the clock was moved to February, or the session's length
  // would be reckoned from a tick of the old time. Start and end are now equal, which counts as 1
  // minute.
  f.door.session.sessionStartTick = f.clock.ticks();
  std::string january = recordBytes(recordWith(0, 5));
  // January is whole and February has 80 of its 120 bytes. Had those been read as counters, the
  // \x7F bytes would give huge numbers; the expected record instead holds just this session's
  // start and minute.
  f.dir.write("GBSTAT.DAT", january + std::string(80, '\x7F'));  // 200 bytes
  f.door.session.localMode = false;
  updateStatistics(f.door);
  const std::string bytes = f.file();
  ASSERT_EQ(bytes.size(), 240u);
  EXPECT_EQ(bytes.substr(0, 120), january);
  EXPECT_EQ(bytes.substr(120), recordBytes([] {
              StatisticsRecord r;
              r.counters[0] = 1;  // On-line Starts
              r.counters[3] = 1;  // On-line Time
              return r;
            }()));
}

TEST(DoorStatistics, ALongOrOddFileKeepsEverythingButThisMonthsCounters) {
  StatisticsDoor f;
  std::string garbage;
  // Since 37 is odd, the pattern runs through all 256 byte values before it repeats, so shifted or
  // overwritten stretches are noticed. 2000 bytes are 16 records and 80 bytes over, a length that
  // is no multiple of 120.
  for (int i = 0; i < 2000; ++i) garbage += char(i * 37 + 11);
  f.dir.write("GBSTAT.DAT", garbage);
  updateStatistics(f.door);
  const std::string bytes = f.file();
  ASSERT_EQ(bytes.size(), 2000u);
  EXPECT_EQ(bytes.substr(0, 240), garbage.substr(0, 240));
  EXPECT_EQ(bytes.substr(360), garbage.substr(360));
  // The 36 bytes behind March's counters are written as zeros, although the file had other values
  // there: the record is replaced as a whole, not counter by counter.
  EXPECT_EQ(bytes.substr(240 + 84, 36), std::string(36, '\0'));
  // Index 1 is the local starts counter. The garbage may hold any number there, so the expectation
  // follows the same rule as the update, one more unless the counter is already at its maximum.
  const int32_t before = counterAt(garbage, 3, 1);
  EXPECT_EQ(counterAt(bytes, 3, 1), before == std::numeric_limits<int32_t>::max() ? before : before + 1);
}

TEST(DoorStatistics, AFileThatCannotBeWrittenIsLoggedAndLeftAlone) {
  StatisticsDoor f;
  // The statistics directory from the configuration is used as it stands: when it does not exist,
  // the update must not fall back to the home directory, which the last check confirms.
  f.door.config.statsDir = f.dir / "missing";
  updateStatistics(f.door);
  EXPECT_NE(f.dir.read("GABBLER.LOG").find("Unable to save statistics data to " + f.dir.path() +
                                           "missing/GBSTAT.DAT"),
            std::string::npos);
  EXPECT_FALSE(f.dir.exists("GBSTAT.DAT"));
}

TEST(DoorStatistics, ABusyFileIsWaitedForABoundedTime) {
  StatisticsDoor f;
  test::AdvancingIdle idle(f.clock);
  f.door.os.idle = &idle;
  f.dir.write("GBSTAT.DAT", "");
  PosixFiles other;
  Handle held = noHandle;
  ASSERT_EQ(other.open(f.dir / "GBSTAT.DAT", Access::readWrite, Share::denyWrite, openExisting, held),
            0);
  // The test has a single thread, so the file can be released only from inside the idle hook, that
  // is while `updateStatistics` is waiting. The test for exactly 20 closes the handle once, even
  // if more waits follow.
  int waits = 0;
  idle.hook = [&] {
    if (++waits == 20) other.close(held);  // the other door is done after about a second
  };
  updateStatistics(f.door);
  EXPECT_EQ(f.file().size(), 360u);
  EXPECT_EQ(counterAt(f.file(), 3, 3 * statisticsItem::starts + sessionKind::local), 1);

  // Held for good: given up after a few seconds, with the log line.
  StatisticsDoor g;
  test::AdvancingIdle idle2(g.clock);
  g.door.os.idle = &idle2;
  g.dir.write("GBSTAT.DAT", "");
  // The earlier handle was closed by the hook, so `held` can be used again. This time no hook
  // releases it, and the call must come back by itself with the file still empty.
  ASSERT_EQ(other.open(g.dir / "GBSTAT.DAT", Access::readWrite, Share::denyWrite, openExisting, held),
            0);
  updateStatistics(g.door);
  other.close(held);
  EXPECT_EQ(g.file(), "");
  EXPECT_NE(g.dir.read("GABBLER.LOG").find("Unable to save statistics data to"), std::string::npos);
}

TEST(DoorStatistics, SixteenDoorsEndingTogetherAreAllCounted) {
  TempDir dir;
  constexpr int doors = 16;
  // Sixteen doors read, add to and rewrite the same record of one shared file. If two of them read
  // the old value before either wrote, a session would be lost and the totals below would fall
  // short of 16.
  const std::vector<int> codes = test::runTogether(doors, [&](int i) {
    test::ChildDoor child(dir.path(), 1, 2, i + 1);
    child.door.session.homeDir = dir.path();
    child.door.session.logFileName = dir / "GABBLER.LOG";
    child.door.session.localMode = false;
    child.door.session.securityLevel = 10;
    child.door.session.sessionStartTick = child.clock.ticks();
    child.door.session.sessionMessages = 1;
    updateStatistics(child.door);
    return 0;
  });
  for (int code : codes) EXPECT_EQ(code, 0);
  const std::string bytes = dir.read("GBSTAT.DAT");
  // The expected month comes from the system clock and not from a fixed date, so the file's size
  // depends on when the test runs: 120 bytes in January, 1440 in December.
  const int month = PosixClock().now().month;
  ASSERT_EQ(bytes.size(), size_t(month) * 120);
  EXPECT_EQ(counterAt(bytes, month, 3 * statisticsItem::starts + sessionKind::onLine), doors);
  EXPECT_EQ(counterAt(bytes, month, 3 * statisticsItem::savedMessages + sessionKind::onLine), doors);
  // A door that gives up on a busy file writes a log line, so the absence of the log shows that
  // none did.
  EXPECT_FALSE(dir.exists("GABBLER.LOG"));
}

// --- the setup's viewer and export ---

TEST(StatisticsViewer, CellsAndEightMonthsAroundTheCurrentOne) {
  // A number that fits the width is printed in full. Otherwise digits are cut off, not rounded,
  // and E gives how many went: 123456789 in 8 columns keeps 12345 and drops 4. The shortened form
  // leaves the first column blank, and a minus sign costs one more digit.
  EXPECT_EQ(statisticsCell(12345678, 8), "12345678");
  EXPECT_EQ(statisticsCell(123456789, 8), " 12345E4");
  EXPECT_EQ(statisticsCell(123456789, 7), " 1234E5");
  EXPECT_EQ(statisticsCell(1234567, 7), "1234567");
  EXPECT_EQ(statisticsCell(-1234567, 7), " -123E4");
  EXPECT_EQ(statisticsCell(0, 7), "      0");
  std::string july;
  // The current month stands fifth of the eight, with four before it and three after. The months
  // wrap round the year's end, so January begins with September. Month numbers start at 1 and the
  // name table at 0, hence the - 1.
  for (int r = 0; r < 8; ++r) july += statisticsMonthNames[size_t(shownMonth(7, r) - 1)];
  EXPECT_EQ(july, "MARAPRMAYJUNJULAUGSEPOCT");
  std::string january;
  for (int r = 0; r < 8; ++r) january += statisticsMonthNames[size_t(shownMonth(1, r) - 1)];
  EXPECT_EQ(january, "SEPOCTNOVDECJANFEBMARAPR");
}

struct ViewerFixture : test::SetupFixture {
  Setup s;
  ViewerFixture() {
    s = pageSetup(defaultConfiguration(dir.path()));
    s.screen.frameDrawn = false;  // the viewer of "/S" draws the frame's first use
  }
  // Cut to 79 columns, the width of the viewer's rules and rows, so that the terminal's last
  // column plays no part in the comparisons.
  std::string row(int r) const { return console.rowText(r).substr(0, 79); }
};

TEST(StatisticsViewer, JulyShowsMarchToOctoberWithTotalsAndScrolls) {
  ViewerFixture f;
  f.clock.set(DateTime{2026, 7, 15, 10, 0, 0, 3});
  // The year is indexed from 0, so `year[7]` is August. The large March value forces the shortened
  // form, and the January value shows that TOTAL covers more than the eight months on the screen.
  StatisticsYear year;
  year[7].counters[0] = 3;          // August: last year's figures
  year[2].counters[0] = 123456789;  // March
  year[0].counters[0] = 10;         // January: not shown, but in TOTAL
  year[9].counters[20] = 42;        // October, Sysop Macros
  year[11].counters[20] = 99;       // December, whose record is cut short
  std::string bytes;
  for (const StatisticsRecord& r : year) bytes += recordBytes(r);
  // 1380 bytes are eleven records and 60 bytes of the twelfth. December's 99 would start at byte
  // 1320 + 80 = 1400, past the cut, so it must not turn up in the total, which stays 42.
  f.dir.write("GBSTAT.DAT", bytes.substr(0, 1380));
  const std::string line(79, char(196));
  // A row is 14 columns of label, 8 * 7 of months, a blank and 8 of total, 79 together. The total
  // is passed separately because it can include months outside the eight, as in 123456789 + 3 + 10
  // = 123456802.
  const auto cells = [](const std::vector<int64_t>& months, int64_t total) {
    std::string out;
    for (int64_t v : months) out += statisticsCell(v, 7);
    return out + " " + statisticsCell(total, 8);  // column 71 stays blank
  };
  // The script is laid down before the viewer starts: the checks look at the screen between the
  // batches of keys that the viewer reads.
  f.script
      .check([&] {
        EXPECT_EQ(f.row(4), "Type    Item      MAR    APR    MAY    JUN    JUL    AUG    SEP    OCT    TOTAL");
        EXPECT_EQ(f.row(5), line);
        EXPECT_EQ(f.row(20), line);
        EXPECT_EQ(f.row(6), "On-line Starts" + cells({123456789, 0, 0, 0, 0, 3, 0, 0}, 123456802));
        EXPECT_EQ(f.row(6).substr(14, 7), " 1234E5");
        EXPECT_EQ(f.row(6).substr(71), " 12345E4");
        EXPECT_EQ(f.row(19), "Local   DownFl" + cells({0, 0, 0, 0, 0, 0, 0, 0}, 0));
        const std::string status =
            "[CRSRS] Move up/down [ENTER] Menu  (see section 5.B in manual for details)";
        EXPECT_EQ(f.console.rowText(24).substr(2, status.size()), status);
      })
      .then("", {test::keys::down})
      .check([&] { EXPECT_EQ(f.row(6).substr(0, 14), "Local   Starts"); })
      .then("", {test::keys::down, test::keys::down,
                 test::keys::down, test::keys::down, test::keys::down, test::keys::down,
                 test::keys::down, test::keys::down, test::keys::down})
      .check([&] {
        // Rows 6 to 19 hold 14 of the 21 counters, so the last page begins at index 7. Ten presses
        // of Cursor Down have been sent by now; seven move the list and the rest change nothing.
        EXPECT_EQ(f.row(6).substr(0, 14), "Local   SavMsg");  // counter 8: the last page
        EXPECT_EQ(f.row(19), "Sysop   Macros" + cells({0, 0, 0, 0, 0, 0, 0, 42}, 42));
      })
      .then("", {test::keys::up, "x"})
      .check([&] { EXPECT_EQ(f.row(6).substr(0, 14), "On-line SavMsg"); })
      .then("", {test::keys::enter});
  statisticsViewer(f.s, "");
  // The checks above run inside the script. If the viewer returned early, those not yet reached
  // would be skipped without a word, and this line is what notices it.
  EXPECT_TRUE(f.script.finished());
}

TEST(StatisticsViewer, ExportWritesBothHalvesOfTheYear) {
  StatisticsYear year;
  year[0].counters[0] = 1;
  year[5].counters[1] = 1234567890;
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest value cannot
  // be written as a negated int literal. Its eleven characters are cut to the column's ten, giving
  // -214748364.
  year[6].counters[20] = -2147483647 - 1;  // eleven characters: the tenth is the last
  year[11].counters[3] = 77;
  const std::string text = statisticsExportText(year);
  std::string expected = std::string(16, ' ') +
                         "       JAN       FEB       MAR       APR       MAY       JUN\r\n" +
                         std::string(79, char(196)) + "\r\n";
  // The label and two blanks make the 16 columns the heading leaves free. A value may have at most
  // ten characters, since `10 - v.size()` is unsigned and would wrap to a huge count.
  const auto row = [](int index, const std::vector<std::string>& values) {
    std::string out = statisticsLabels[size_t(index)] + "  ";
    for (const std::string& v : values) out += std::string(10 - v.size(), ' ') + v;
    return out + "\r\n";
  };
  for (int c = 0; c < 21; ++c) {
    std::vector<std::string> v(6, "0");
    if (c == 0) v[0] = "1";
    if (c == 1) v[5] = "1234567890";
    expected += row(c, v);
  }
  expected += "\r\n";
  expected += std::string(16, ' ') +
              "       JUL       AUG       SEP       OCT       NOV       DEC\r\n" +
              std::string(79, char(196)) + "\r\n";
  // In the second half the columns start again at 0: `v[0]` is July, `year[6]`, and `v[5]` is
  // December, `year[11]`.
  for (int c = 0; c < 21; ++c) {
    std::vector<std::string> v(6, "0");
    if (c == 20) v[0] = "-214748364";
    if (c == 3) v[5] = "77";
    expected += row(c, v);
  }
  EXPECT_EQ(text, expected);
}

// "/S" given the statistics file's own name (spelt any way) must not empty it.
TEST(StatisticsViewer, SlashSNeverOverwritesTheStatisticsFile) {
  ViewerFixture f;
  f.s.mode = SetupMode::statistics;
  f.s.os.interactive = false;
  StatisticsYear year;
  year[4].counters[1] = 17;
  std::string bytes;
  for (const StatisticsRecord& r : year) bytes += recordBytes(r);
  f.dir.write("GBSTAT.DAT", bytes);
  // The same file under another spelling. Comparing the two names as text would take them for
  // different files, and the export would then replace the statistics it was reading.
  const std::string sameFile = f.dir.path() + "/./GBSTAT.DAT";
  try {
    statisticsViewer(f.s, sameFile);
    // Reached only if the viewer returns normally. Here the right ending is the `SetupExit`
    // exception with status 1, so a plain return has to count as a failure.
    ADD_FAILURE() << "ends the setup";
  } catch (const SetupExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(f.console.lines.back(),
            sameFile + " is " + statisticsPath(f.s.config, f.s.homeDir) + " itself, nothing exported");
  EXPECT_EQ(f.dir.read("GBSTAT.DAT"), bytes);
}

TEST(StatisticsViewer, SlashSWritesTheExportAndSaysSo) {
  ViewerFixture f;
  f.s.mode = SetupMode::statistics;
  f.s.os.interactive = false;
  StatisticsYear year;
  year[2].counters[0] = 5;
  std::string bytes;
  for (const StatisticsRecord& r : year) bytes += recordBytes(r);
  f.dir.write("GBSTAT.DAT", bytes);
  // On success the viewer returns instead of throwing, so no catch is needed; an unexpected
  // `SetupExit` would fail the test by itself.
  statisticsViewer(f.s, f.dir / "Stats.txt");
  EXPECT_EQ(f.dir.read("Stats.txt"), statisticsExportText(year));
  EXPECT_EQ(f.console.lines.back(), "Statisticsfile written to " + (f.dir / "Stats.txt"));
  EXPECT_TRUE(f.console.rowText(6).starts_with("On-line Starts"));  // the first screen

  struct Case {
    std::string file, message;
  };
  // Three ways to have no usable target: no name, a directory that does not exist, and a name that
  // is itself a directory. Each ends with status 1 and its own last line on the console.
  const Case failures[] = {
      {"", "No file name after /S, nothing exported (GBSETUP /Sfilename)"},
      {f.dir / "missing/stats.txt", "Unable to write " + (f.dir / "missing/stats.txt")},
      {f.dir.path(), "Unable to write " + f.dir.path()},
  };
  for (const Case& c : failures) {
    ViewerFixture g;
    g.s.mode = SetupMode::statistics;
    g.s.os.interactive = false;
    try {
      statisticsViewer(g.s, c.file);
      ADD_FAILURE() << "ends the setup: " << c.file;
    } catch (const SetupExit& exit) {
      EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(g.console.lines.back(), c.message);
  }
}

TEST(StatisticsViewer, ExportThatCannotBeWrittenWholeLeavesNoFile) {
  // Just the write fails; opening, closing and deleting still act on the real directory. The error
  // must reach the caller, and no empty or partly written export may be left under the name.
  struct FullDisk : PosixFiles {
    int write(Handle, int64_t, const void*, size_t) override { return dosError::diskFull; }
  };
  TempDir dir;
  FullDisk files;
  EXPECT_EQ(writeStatisticsExport(files, dir / "stats.txt", "text"), dosError::diskFull);
  EXPECT_FALSE(dir.exists("stats.txt"));
}

}  // namespace
}  // namespace gabbler
