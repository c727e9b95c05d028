// The file search: areas, limits, ratios, flags, FILES.CTL markers, the list file and the
// names that would leave the download areas.
#include "door/download/selection.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <ostream>

#include "door/download/areas.hpp"
#include "tests/support/download_fixture.hpp"

namespace gabbler {
namespace {

using test::DownloadFixture;
using Names = std::vector<std::string>;

constexpr size_t kb = 1024;

// One row of the table: a program directory to build, the line the caller types, and what the
// search must leave behind. Table fills a fresh fixture from it, so rows share nothing and their
// order has no meaning.
struct SelectCase {
  // Also becomes the test's name, with each character other than a letter or digit turned into
  // "_". Two rows must still differ after that, because the test framework refuses duplicate
  // names.
  const char* name;
  std::string areas;                                  // GBFILES.CTL, "{D}" = program dir
  std::vector<std::pair<std::string, size_t>> files;  // below the program directory
  // May hold "{D}" too; Table puts the program directory in its place before the search.
  const char* typed;
  // Runs after the areas and files are written and just before the search, so it can overwrite,
  // link or remove them. nullptr gives an empty function, which Table skips.
  std::function<void(DownloadFixture&)> setUp;
  // The number of names is checked as well: it must equal selectedCount, and an empty list means
  // that no download may start.
  Names expected;        // the list file's names, in order
  const char* message;   // said exactly once ("" = nothing checked)
};
// The test framework finds this by the argument's type and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

// Both areas have level 0, so only their order tells them apart. The row with FILE.ZIP in both
// relies on AREA1 coming first.
const char* twoAreas =
    "{D}AREA1 0 First_Area ALL\r\n"
    "{D}AREA2 0 Second_Area ALL\r\n";

// Leaves 50 KB for today. A first file of 40 KB makes 490 and fits, a second would make 530 and is
// refused; a file of 100 KB fits only where the limit does not count.
void daily500Used450(DownloadFixture& f) {
  f.door.session.dailyKbLimit = 500;
  f.door.session.kbToday = 450;
}

const SelectCase selectCases[] = {
    {"daily limit: first file fits, the rest are skipped with one message",
     "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 40 * kb}, {"AREA1/B.ZIP", 40 * kb}, {"AREA1/C.ZIP", 40 * kb}},
     "A.ZIP B.ZIP C.ZIP", daily500Used450, {"A.ZIP"},
     "Skipping files because of daily download limit"},
    {"NO-DLL area: past the daily limit, and not used up",
     "{D}FREE 0 Free ALL NO-DLL\r\n{D}AREA1 0 Files ALL\r\n",
     {{"FREE/BIG.ZIP", 100 * kb}, {"AREA1/A.ZIP", 40 * kb}},
     "*.ZIP", daily500Used450, {"BIG.ZIP", "A.ZIP"}, ""},
    {"file ratio without uploads: only NO-FLR areas",
     "{D}AREA1 0 Files ALL\r\n{D}FREE 0 Free ALL x NO-FLR\r\n",
     {{"AREA1/A.ZIP", 10}, {"FREE/B.ZIP", 10}},
     "*.ZIP",
     [](DownloadFixture& f) {
       // The words after the list file go by position: NO-DLL, NO-FLR, NO-KBR. That is why the
       // FREE area has an "x" in front of NO-FLR. No upload count is set here, so the ratio has
       // nothing to multiply and AREA1 gives no file.
       f.door.settings.useFileRatio = true;
       f.door.session.fileRatio = 5;
     },
     {"B.ZIP"}, "Skipping files because of your File-Ratio"},
    {"file ratio with uploads: up to uploads x ratio",
     "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 10}, {"AREA1/B.ZIP", 10}, {"AREA1/C.ZIP", 10}},
     "*.ZIP",
     [](DownloadFixture& f) {
       f.door.settings.useFileRatio = true;
       f.door.session.fileRatio = 2;
       f.door.session.uploadsCount = 1;
       f.door.session.downloadsCount = 1;  // (1 + 1) / 1 <= 2, (2 + 1) / 1 > 2
     },
     {"A.ZIP"}, "Skipping files because of your File-Ratio"},
    {"KB ratio: refused past uploadKb x ratio, NO-KBR areas free",
     "{D}AREA1 0 Files ALL\r\n{D}FREE 0 Free ALL x x NO-KBR\r\n",
     {{"AREA1/A.ZIP", 150 * kb}, {"AREA1/B.ZIP", 100 * kb}, {"FREE/C.ZIP", 500 * kb}},
     "*.ZIP",
     [](DownloadFixture& f) {
       // The division is in whole numbers: 550 / 100 counts as 5, not 5.5, and so A.ZIP still
       // passes at ratio 5. Refusing B.ZIP does not end the search, since C.ZIP in the later
       // NO-KBR area is still taken although it is the largest.
       f.door.settings.useKbRatio = true;
       f.door.session.kbRatio = 5;
       f.door.session.uploadKb = 100;
       f.door.session.downloadKb = 400;  // (150 + 400) / 100 = 5 fits, (250 + 400) / 100 = 6
     },
     {"A.ZIP", "C.ZIP"}, "Skipping files because of your KB-Ratio"},
    {"KB ratio without uploads: only NO-KBR areas",
     "{D}AREA1 0 Files ALL\r\n{D}FREE 0 Free ALL x x NO-KBR\r\n",
     {{"AREA1/A.ZIP", 10}, {"FREE/C.ZIP", 10}},
     "*.ZIP",
     [](DownloadFixture& f) {
       f.door.settings.useKbRatio = true;
       f.door.session.kbRatio = 5;
     },
     {"C.ZIP"}, "Skipping files because of your KB-Ratio"},
    {"a name in two areas is taken from the first", twoAreas,
     {{"AREA1/FILE.ZIP", 10}, {"AREA2/FILE.ZIP", 20}}, "FILE.ZIP", nullptr, {"FILE.ZIP"}, ""},
    {"a pattern selects from every permitted area", twoAreas,
     {{"AREA1/A.ZIP", 10}, {"AREA2/B.ZIP", 20}, {"AREA2/C.TXT", 20}}, "*.ZIP", nullptr,
     {"A.ZIP", "B.ZIP"}, ""},
    {"names match in any case, the list keeps the name on disk", twoAreas,
     {{"AREA1/readme.txt", 10}}, "readme.TXT", nullptr, {"readme.txt"}, ""},
    {"area path found in any case", "{D}AREA1 0 Files ALL\r\n", {{"area1/A.ZIP", 10}},
     "A.ZIP", nullptr, {"A.ZIP"}, ""},
    {"an area above the caller's level is invisible",
     "{D}AREA1 200 High ALL\r\n{D}AREA2 100 Own ALL\r\n",
     {{"AREA1/A.ZIP", 10}, {"AREA2/B.ZIP", 10}}, "*.ZIP", nullptr, {"B.ZIP"}, ""},
    {"required flag missing: area refused",
     "{D}AREA1 0 Flagged ALL x x x X------- -------- -------- --------\r\n"
     "{D}AREA2 0 Open ALL x x x -------- -------- -------- --------\r\n",
     {{"AREA1/A.ZIP", 10}, {"AREA2/B.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) { f.door.config.checkFileFlags = 1; }, {"B.ZIP"}, ""},
    {"required flag present: area used",
     "{D}AREA1 0 Flagged ALL x x x X------- -------- -------- --------\r\n",
     {{"AREA1/A.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) {
       // Switches the four flag sets at the end of the area line on. The same X in the first set
       // shut the caller out in the row before the last one, where his own flags were not set.
       f.door.config.checkFileFlags = 1;
       // One set is enough, because the other three on the area line hold only dashes and so ask
       // for nothing.
       f.door.session.userFlags[0] = "X-------";
     },
     {"A.ZIP"}, ""},
    {"flag sets of another length: refused and told",
     "{D}AREA1 0 Flagged ALL x x x X---\r\n", {{"AREA1/A.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) { f.door.config.checkFileFlags = 1; }, {},
     "Flagstypes don't match, please inform sysop"},
    {"flags not checked when switched off",
     "{D}AREA1 0 Flagged ALL x x x XXXXXXXX\r\n", {{"AREA1/A.ZIP", 10}}, "*.ZIP", nullptr,
     {"A.ZIP"}, ""},
    {"list file: only listed names count",
     "{D}AREA1 0 Listed FILES.BBS\r\n",
     {{"AREA1/A.ZIP", 10}, {"AREA1/B.ZIP", 10}, {"AREA1/AB.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) { f.dir.write("AREA1/files.bbs", "A.ZIP  The A file\r\n AB.ZIP continued\r\nB.ZIPPED no\r\n"); },
     {"A.ZIP"}, ""},
    {"list file elsewhere, by path",
     "{D}AREA1 0 Listed {D}LISTS/AREA1.LST\r\n", {{"AREA1/B.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) { f.file("LISTS/AREA1.LST", 0); f.dir.write("LISTS/AREA1.LST", "B.ZIP x\r\n"); },
     {"B.ZIP"}, ""},
    {"missing list file makes the area invisible",
     "{D}AREA1 0 Listed FILES.BBS\r\n", {{"AREA1/A.ZIP", 10}}, "*.ZIP", nullptr, {}, ""},
    {"FILES.CTL /FREE beats the daily limit and frees the file",
     "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 100 * kb}, {"AREA1/B.ZIP", 100 * kb}}, "A.ZIP B.ZIP",
     [](DownloadFixture& f) {
       // With 50 KB left neither file of 100 KB would fit. A.ZIP is refused first, and B.ZIP is
       // still reached and taken because of its mark.
       daily500Used450(f);
       // The path is written in capitals whatever the case of the directory on disk, so the row
       // also needs paths in FILES.CTL to match in any case.
       f.dir.write("BBS/FILES.CTL", "; comment\r\n" + upper(f.dir.path()) + "AREA1/B.ZIP /FREE\r\n");
     },
     {"B.ZIP"}, ""},
    {"FILES.CTL /PWD is never selected", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 10}, {"AREA1/B.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) {
       // Both marks stand on one line to show that /PWD wins: a free file with a password is still
       // refused.
       f.dir.write("BBS/FILES.CTL", f.dir.path() + "AREA1/A.ZIP /PWD /FREE\r\n");
     },
     {"B.ZIP"}, "A.ZIP is password protected"},
    {"FILES.CTL: a directory named FREE is no marker", "{D}FREE 0 Files ALL\r\n",
     {{"FREE/A.ZIP", 100 * kb}}, "A.ZIP",
     [](DownloadFixture& f) {
       // The file is larger than the 50 KB left, so it would be selected only if the "/FREE"
       // inside its path were taken for the mark. The mark has to be a word of its own after the
       // path.
       daily500Used450(f);
       f.dir.write("BBS/FILES.CTL", f.dir.path() + "FREE/A.ZIP\r\n");
     },
     {}, "Skipping files because of daily download limit"},
    {"FILES.CTL ignored for QuickBBS", "{D}AREA1 0 Files ALL\r\n", {{"AREA1/A.ZIP", 10}},
     "A.ZIP",
     [](DownloadFixture& f) {
       // The /PWD line would refuse A.ZIP if the file were read, so its selection shows that this
       // BBS type skips FILES.CTL.
       f.door.config.bbsType = 5;
       f.dir.write("BBS/FILES.CTL", f.dir.path() + "AREA1/A.ZIP /PWD\r\n");
     },
     {"A.ZIP"}, ""},
    {"a ninth name is ignored", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/F1.Z", 1}, {"AREA1/F2.Z", 1}, {"AREA1/F3.Z", 1}, {"AREA1/F4.Z", 1},
      {"AREA1/F5.Z", 1}, {"AREA1/F6.Z", 1}, {"AREA1/F7.Z", 1}, {"AREA1/F8.Z", 1},
      {"AREA1/F9.Z", 1}},
     "F1.Z F2.Z F3.Z F4.Z F5.Z F6.Z F7.Z F8.Z F9.Z", nullptr,
     {"F1.Z", "F2.Z", "F3.Z", "F4.Z", "F5.Z", "F6.Z", "F7.Z", "F8.Z"}, ""},
    {"not enough time for the first file", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 5000}, {"AREA1/B.ZIP", 10}}, "A.ZIP B.ZIP",
     [](DownloadFixture& f) {
       // In 10 seconds 2400 bytes can go out, and A.ZIP has 5000. B.ZIP with its 10 bytes would
       // fit, but the search has already ended at the first file.
       f.door.session.commSpeed = 2400;  // 240 bytes a second
       f.door.session.timeLeft = 10;
     },
     {}, "Not enough time left to Xfer A.ZIP"},
    {"time left ends the search after some files", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 1000}, {"AREA1/B.ZIP", 1000}, {"AREA1/C.ZIP", 1000}}, "*.ZIP",
     [](DownloadFixture& f) {
       // Again 2400 bytes fit: A.ZIP and B.ZIP make 2000, C.ZIP would make 3000. As something is
       // already selected, the search ends with another message and the two files are kept.
       f.door.session.commSpeed = 2400;
       f.door.session.timeLeft = 10;
     },
     {"A.ZIP", "B.ZIP"}, "MaxKB in remaining time reached, starting Xfer"},
    {"a line speed below 10 bps divides by nothing", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 5}}, "A.ZIP", [](DownloadFixture& f) { f.door.session.commSpeed = 5; },
     {"A.ZIP"}, ""},
    {"no limits at sysop level", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 100 * kb}}, "A.ZIP",
     [](DownloadFixture& f) {
       daily500Used450(f);
       // This level lifts the daily limit and the file ratio together; A.ZIP would fail the first
       // with 100 KB against 50 left.
       f.door.session.securityLevel = 1000;
       f.door.settings.useFileRatio = true;
       f.door.session.fileRatio = 1;
     },
     {"A.ZIP"}, ""},
    // The names that would leave the areas.
    {"parent directory", "{D}AREA1 0 Files ALL\r\n", {{"SECRET.ZIP", 10}}, "../SECRET.ZIP",
     nullptr, {}, "No matching files found"},
    {"absolute path", "{D}AREA1 0 Files ALL\r\n", {{"SECRET.ZIP", 10}}, "{D}SECRET.ZIP",
     nullptr, {}, ""},
    {"backslash", "{D}AREA1 0 Files ALL\r\n", {{"AREA1/SUB/A.ZIP", 10}}, "SUB\\A.ZIP",
     nullptr, {}, ""},
    {"dots inside a name", "{D}AREA1 0 Files ALL\r\n", {{"AREA1/A..ZIP", 10}}, "A..ZIP",
     nullptr, {}, ""},
    {"subdirectory", "{D}AREA1 0 Files ALL\r\n", {{"AREA1/SUB/A.ZIP", 10}}, "SUB/A.ZIP",
     nullptr, {}, ""},
    {"a bad name leaves the good ones", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 10}, {"SECRET.ZIP", 10}}, "../SECRET.ZIP A.ZIP", nullptr, {"A.ZIP"}, ""},
    {"symbolic link out of the area is not selected", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 10}, {"SECRET.ZIP", 10}}, "*.ZIP",
     [](DownloadFixture& f) {
       // LINK.ZIP lies in the area and matches the pattern, so only the place its target resolves
       // to can keep it out. A failing ASSERT_EQ leaves just this lambda, and Table would go on
       // with the search.
       ASSERT_EQ(symlink((f.dir / "SECRET.ZIP").c_str(), (f.dir / "AREA1/LINK.ZIP").c_str()), 0);
     },
     {"A.ZIP"}, ""},
    {"symbolic link inside the area is selected", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 10}},
     "*.ZIP",
     [](DownloadFixture& f) { ASSERT_EQ(symlink("A.ZIP", (f.dir / "AREA1/B.ZIP").c_str()), 0); },
     {"A.ZIP", "B.ZIP"}, ""},
    {"a name with a line end on disk is never listed", "{D}AREA1 0 Files ALL\r\n",
     {{"AREA1/A.ZIP", 10}, {"AREA1/X\r\n..\r\n0 \r\n0 \r\n0 \r\nB.ZIP", 10}}, "*.ZIP", nullptr,
     {"A.ZIP"}, ""},
    {"a remote caller at sysop level names no path", "{D}AREA1 0 Files ALL\r\n",
     {{"SECRET.ZIP", 10}}, "{D}SECRET.ZIP",
     [](DownloadFixture& f) { f.door.session.securityLevel = 1000; }, {}, "No matching files found"},
    // Damaged control files.
    {"GBFILES.CTL garbage and blank lines",
     "\r\n   \r\n\x01\x02\xFF\xFE\r\n{D}AREA1\r\n{D}AREA1 0 Files ALL\r\n", {{"AREA1/A.ZIP", 10}},
     "A.ZIP", nullptr, {"A.ZIP"}, ""},
    {"GBFILES.CTL with a line of two megabytes",
     std::string(2'000'000, 'x') + "\r\n{D}AREA1 0 Files ALL\r\n", {{"AREA1/A.ZIP", 10}},
     "A.ZIP", nullptr, {"A.ZIP"}, ""},
    {"GBFILES.CTL missing", "", {{"AREA1/A.ZIP", 10}}, "A.ZIP",
     [](DownloadFixture& f) { std::filesystem::remove(f.dir / "GBFILES.CTL"); }, {},
     "No matching files found"},
    {"GBFILES.CTL area that is no directory", "{D}NOWHERE 0 X ALL\r\n{D}GBFILES.CTL 0 Y ALL\r\n",
     {}, "*.*", nullptr, {}, "No matching files found"},
    {"FILES.CTL garbage", "{D}AREA1 0 Files ALL\r\n", {{"AREA1/A.ZIP", 10}}, "A.ZIP",
     [](DownloadFixture& f) {
       // The length 11 is given because the text begins with zero bytes; without it the string
       // would end at the first one and be empty. It must be changed along with the literal.
       f.dir.write("BBS/FILES.CTL", std::string(300000, '\xFF') + std::string("\0\0\r\n/PWD\r\n:", 11));
     },
     {"A.ZIP"}, ""},
};

class Selection : public ::testing::TestWithParam<SelectCase> {};

// Builds the directory, lets the row change it, then searches and reports. The order matters:
// setUp removes GBFILES.CTL in one row and links to existing files in others, so both must be
// there first.
TEST_P(Selection, Table) {
  const SelectCase& c = GetParam();
  DownloadFixture f;
  f.areas(c.areas);
  for (const auto& [name, size] : c.files) f.file(name, size);
  if (c.setUp) c.setUp(f);
  searchFiles(f.door, replaceAll(c.typed, "{D}", f.dir.path()));
  // The checks below look at the state after search and report together, as the downloading flag
  // and the closing messages belong to the outcome of both.
  reportSelection(f.door);
  EXPECT_EQ(f.selected(), c.expected);
  // Zero stands for a search that found nothing. An interrupted search leaves -1 instead, which no
  // row here expects.
  EXPECT_EQ(f.door.transfer.selectedCount, int16_t(c.expected.size()));
  EXPECT_EQ(f.door.transfer.downloading, !c.expected.empty());
  // Exactly one is wanted, since several refused files must not repeat the message: in the first
  // row B.ZIP and C.ZIP are both skipped but the caller is told once.
  if (*c.message) {
    EXPECT_EQ(f.said(c.message), 1) << f.recording.sent;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Selection, ::testing::ValuesIn(selectCases),
                         [](const auto& info) {
                           // Parameter names may hold only letters, digits and "_". "NO-DLL area"
                           // becomes "NO_DLL_area". The cast is needed because isalnum is
                           // undefined for negative char values.
                           std::string n;
                           for (char ch : std::string(info.param.name))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

// Each file takes five lines: its name, its directory, and a 1 or 0 for each of the three
// exemptions. AREA1 has two of them and gives 1 0 1, while /FREE gives B.ZIP 1 1 1 in an area
// without any.
TEST(SelectionList, FiveCrLfLinesPerFileWithTheAreaMarkers) {
  DownloadFixture f;
  f.areas("{D}AREA1 0 Files ALL NO-DLL x NO-KBR\r\n{D}AREA2 0 Other ALL\r\n");
  f.file("AREA1/A.ZIP", 10);
  f.file("AREA2/B.ZIP", 20);
  f.dir.write("BBS/FILES.CTL", f.dir.path() + "AREA2/B.ZIP /FREE\r\n");
  searchFiles(f.door, "*.ZIP");
  EXPECT_EQ(f.listFile(), "A.ZIP\r\n" + f.dir.path() + "AREA1/\r\n1 \r\n0 \r\n1 \r\n" +
                              "B.ZIP\r\n" + f.dir.path() + "AREA2/\r\n1 \r\n1 \r\n1 \r\n");
  const TransferState& t = f.door.transfer;
  EXPECT_EQ(t.selectedCount, 2);
  // 10 + 20: exempt files count in the total too. The free byte counts below hold only the 10 of
  // A.ZIP.
  EXPECT_EQ(t.selectedBytes, 30);
  EXPECT_EQ(t.freeDailyBytes, 10);    // the FILES.CTL mark frees the file for the engine only
  EXPECT_EQ(t.freeKbRatioBytes, 10);
  EXPECT_EQ(t.freeFileRatioCount, 0);
  EXPECT_EQ(f.said("File #1  [FILES]  A.ZIP"), 1);
  EXPECT_EQ(f.said("File #2  [OTHER]  B.ZIP"), 1);
}

TEST(SelectionList, WrittenAfreshByEverySearch) {
  DownloadFixture f;
  f.areas("{D}AREA1 0 Files ALL\r\n");
  f.file("AREA1/A.ZIP", 10);
  f.file("AREA1/B.ZIP", 10);
  searchFiles(f.door, "*.ZIP");
  // Must hold before going on, or the empty list after the second search would prove nothing.
  ASSERT_EQ(f.selected(), (Names{"A.ZIP", "B.ZIP"}));
  searchFiles(f.door, "NONE.ZIP");
  EXPECT_EQ(f.listFile(), "");
  EXPECT_EQ(f.door.transfer.selectedCount, 0);
  EXPECT_EQ(f.door.transfer.selectedBytes, 0);
}

// The two files make 1600 bytes, reported as 2 Kb, so the size is not simply cut down to whole
// kilobytes, which would give 1.
TEST(SelectionReport, HandsTheSelectionToTheTransfer) {
  DownloadFixture f;
  f.areas("{D}AREA1 0 Files ALL\r\n");
  f.file("AREA1/A.ZIP", 1000);
  f.file("AREA1/B.ZIP", 600);
  searchFiles(f.door, "*.ZIP");
  reportSelection(f.door);
  const TransferState& t = f.door.transfer;
  EXPECT_TRUE(t.downloading);
  EXPECT_EQ(t.fileCount, 2);
  EXPECT_EQ(t.currentFileNumber, 1);
  EXPECT_TRUE(t.startNextFile);
  EXPECT_TRUE(t.frameArrived);
  EXPECT_EQ(f.said("Selected 2 file(s), 2 Kb  [ESC-I for Info]"), 1);
  // The sysop's console gets the same line without the key hint that the caller sees.
  EXPECT_EQ(f.console.lines.back(), "\xFE Selected 2 file(s), 2 Kb");
}

TEST(SelectionFileMax, The199thFileEndsTheSearchAndIsSent) {
  DownloadFixture f;
  f.areas("{D}AREA1 0 Files ALL\r\n{D}AREA2 0 More ALL\r\n");
  // Numbers from 1000 to 1199 have equal width, so the order by name is also the order by number
  // and the 199th file is F1198.Z.
  for (int i = 0; i < 200; ++i) f.file("AREA1/F" + std::to_string(1000 + i) + ".Z", 1);
  // Lies in a second area to show that reaching the maximum ends the whole search and not just the
  // current area.
  f.file("AREA2/LAST.Z", 1);
  searchFiles(f.door, "*.Z");
  const Names names = f.selected();
  // Stops the test on a wrong count, as back() on an empty list would be undefined.
  ASSERT_EQ(names.size(), 199u);
  EXPECT_EQ(names.back(), "F1198.Z");
  EXPECT_EQ(f.door.transfer.selectedCount, 199);
  EXPECT_EQ(f.said("GBP Session-filemax reached, starting Xfer"), 1);
}

TEST(SelectionInterrupt, EscapeBeforeAnAreaEndsTheSearchQuietly) {
  DownloadFixture f;
  f.areas("{D}AREA1 0 Files ALL\r\n");
  f.file("AREA1/A.ZIP", 10);
  // The key is waiting before the search starts, so it is seen before A.ZIP, which would match,
  // can be selected.
  f.recording.input = "\x1B";
  searchFiles(f.door, "A.ZIP");
  reportSelection(f.door);
  // Keeps an interrupted search apart from an empty one: at -1 the report does not add that no
  // files matched.
  EXPECT_EQ(f.door.transfer.selectedCount, -1);
  EXPECT_FALSE(f.door.transfer.downloading);
  EXPECT_EQ(f.said("Filesearch interrupted"), 1);
  EXPECT_EQ(f.said("No matching files found"), 0);
}

TEST(SelectionSysopPath, TheSysopAtHisConsoleNamesAnyFile) {
  DownloadFixture f;
  // All three settings are needed for a path of his own. The table refuses the level alone, and
  // the next test refuses level and local mode without the console.
  f.door.session.localMode = true;
  f.door.session.sysopConsole = true;
  f.door.session.securityLevel = 1000;
  f.file("ELSEWHERE/Mixed.Case.zip", 10);
  // Without areas the file can come only from the typed path.
  f.areas("");
  // Directory and file are typed in the wrong case; the list must carry both as they are on disk,
  // with no exemption set.
  searchFiles(f.door, f.dir.path() + "elsewhere/MIXED.CASE.ZIP");
  EXPECT_EQ(f.listFile(), "Mixed.Case.zip\r\n" + f.dir.path() + "ELSEWHERE/\r\n0 \r\n0 \r\n0 \r\n");
  searchFiles(f.door, f.dir.path() + "ELSEWHERE/NONE.ZIP");
  EXPECT_EQ(f.door.transfer.selectedCount, 0);
}

TEST(SelectionSysopPath, NotWithoutTheSysopsConsole) {
  DownloadFixture f;
  f.door.session.localMode = true;
  // The one setting that differs from the test above; the file exists and is typed in its exact
  // case, so nothing else can refuse it.
  f.door.session.sysopConsole = false;
  f.door.session.securityLevel = 1000;
  f.file("ELSEWHERE/A.ZIP", 10);
  f.areas("");
  searchFiles(f.door, f.dir.path() + "ELSEWHERE/A.ZIP");
  EXPECT_EQ(f.door.transfer.selectedCount, 0);
}

TEST(FileNames, AtMostEightAndNoTrailingWordsWithoutADot) {
  EXPECT_EQ(splitFileNames("  a.zip   b.zip "), (Names{"A.ZIP", "B.ZIP"}));
  // Words without a dot are dropped at the end of the line, so that a polite phrase is not
  // searched for as files.
  EXPECT_EQ(splitFileNames("a.zip please thanks"), (Names{"A.ZIP"}));
  // README also has no dot but stays, because a name with a dot follows it.
  EXPECT_EQ(splitFileNames("a.zip README b.zip"), (Names{"A.ZIP", "README", "B.ZIP"}));
  EXPECT_EQ(splitFileNames("1.A 2.A 3.A 4.A 5.A 6.A 7.A 8.A 9.A").size(), 8u);
  EXPECT_TRUE(splitFileNames("").empty());
}

TEST(AreaLine, WordsAndPlaceholders) {
  // The path gains its closing slash, the underscore in the name becomes a blank, and a list file
  // without a directory is looked for in the area. "xx" fills the place of NO-FLR without setting
  // it.
  DownloadArea a = parseAreaLine("  /srv/Files   25  Nice_Files  files.bbs NO-DLL xx no-kbr", false);
  EXPECT_EQ(a.areaPath, "/srv/Files/");
  EXPECT_EQ(a.areaLevel, 25);
  EXPECT_EQ(a.areaName, "NICE FILES");
  EXPECT_EQ(a.listFile, "/srv/Files/files.bbs");
  EXPECT_TRUE(a.noDailyLimit);
  EXPECT_FALSE(a.noFileRatio);
  EXPECT_TRUE(a.noKbRatio);  // the words count in capitals
  EXPECT_EQ(a.areaFlags[0], "");
  a = parseAreaLine("/a 1 A ALL x x x X------- -------- -------- -------x", true);
  // ALL is stored as an empty name, meaning that no list restricts the area.
  EXPECT_EQ(a.listFile, "");
  EXPECT_EQ(a.areaFlags[0], "X-------");
  EXPECT_EQ(a.areaFlags[3], "-------X");
  EXPECT_EQ(parseAreaLine("", false).areaPath, "");
  // A level too large for 32 bits stops at the highest value instead of wrapping round to a low or
  // negative one, which would open the area to everybody.
  EXPECT_EQ(parseAreaLine("/a 99999999999999999999", false).areaLevel, 2147483647);
}

}  // namespace
}  // namespace gabbler
