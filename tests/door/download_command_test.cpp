// The download command, the caller's tag file and the sysop's local copies.
#include "door/download/download_command.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "door/download/selection.hpp"
#include "door/download/tag_file.hpp"
#include "tests/support/download_fixture.hpp"
#include "tests/support/scripted_keys.hpp"

namespace gabbler {
namespace {

using test::DownloadFixture;
using Names = std::vector<std::string>;

// A tag file: the header (owner's name, the rest filler) and one record per name.
std::string tagFile(const std::string& owner, const Names& names) {
  // Header and records get different nonzero filler, so a write to the wrong place shows up when a
  // test compares the whole file.
  std::string file(tagRecordSize, '\x55');
  // Strings are stored as a length byte followed by the text: "John Smith" gives 10 and then ten
  // characters. The replace below overwrites as many bytes as it inserts, which keeps the header
  // at its exact size.
  file[tagOwnerOffset] = char(owner.size());
  file.replace(tagOwnerOffset + 1, owner.size(), owner);
  for (const std::string& name : names) {
    std::string record(tagRecordSize, '\x66');
    // The name sits at the very start of its record, so "A.ZIP" is a 5 and five characters. The
    // filler behind it is not blank, so a reader has to go by the length. Names must be shorter
    // than the record, or it would grow and shift the ones after it.
    record[0] = char(name.size());
    record.replace(1, name.size(), name);
    file += record;
  }
  return file;
}

// Two listed areas hold three files, while SECRET.ZIP lies outside both, so a tag that reaches
// beyond the areas would show in the selection.
struct TagFixture : DownloadFixture {
  TagFixture() {
    areas("{D}AREA1 0 Files ALL\r\n{D}AREA2 0 More ALL\r\n");
    file("AREA1/A.ZIP", 10);
    file("AREA2/B.ZIP", 10);
    file("AREA2/C.ZIP", 10);
    file("SECRET.ZIP", 10);
  }
  std::string tags() const { return dir.read("BBS/BBSTAGFL.3"); }
};

TEST(TagFile, TheCallersOwnIsMarkedAsTakenOver) {
  TagFixture f;
  const std::string original = tagFile("John Smith", {"A.ZIP", "NOTES", "B.ZIP"});
  f.dir.write("BBS/BBSTAGFL.3", original);
  checkTagFile(f.door);
  // NOTES has no dot but is counted along with the two good names; a file without a single usable
  // name counts as 0, as the table below shows.
  EXPECT_EQ(f.door.transfer.tagCount, 3);
  std::string marked = original;
  // The mark is a length byte of 8 and eight characters, nine bytes in all, put over nine old ones
  // so that no offset moves.
  marked.replace(tagMarkOffset, 9, "\x08GABBLER!");
  EXPECT_EQ(f.tags(), marked);  // every other byte as it was
  EXPECT_EQ(f.said("Tagfile found, autostarting download"), 1);
}

TEST(TagFile, WaitsForGbpAndIsFoundInAnyCase) {
  TagFixture f;
  // Without the connection the tags are still counted, but the message announces a later start
  // instead of an immediate one.
  f.door.transfer.gbpConnected = false;
  f.dir.write("BBS/bbstagfl.3", tagFile("John Smith", {"A.ZIP"}));
  checkTagFile(f.door);
  EXPECT_EQ(f.door.transfer.tagCount, 1);
  EXPECT_EQ(f.said("Tagfile found, will be used after you have started GBP"), 1);
}

TEST(TagFile, SomebodyElsesIsDeletedAndNothingSelected) {
  TagFixture f;
  f.dir.write("BBS/BBSTAGFL.3", tagFile("Mary Jones", {"A.ZIP"}));
  checkTagFile(f.door);
  EXPECT_EQ(f.door.transfer.tagCount, 0);
  EXPECT_FALSE(f.dir.exists("BBS/BBSTAGFL.3"));
  // An empty request after the foreign file is gone proves that none of its names were remembered.
  searchFiles(f.door, "");
  EXPECT_EQ(f.door.transfer.selectedCount, 0);
}

// kept tells whether the file must still exist after the check: a damaged file of the caller's own
// stays, one with another owner goes.
struct TagCase {
  const char* name;
  std::string content;
  int16_t tagCount;
  bool kept;
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// In the garbage row the owner's length byte is 255, which cannot match the caller, so the file is
// deleted; a file too short to hold an owner is kept. The five million zero bytes read as records
// with empty names and add nothing to the count, and a tail shorter than a record is ignored.
const TagCase tagCases[] = {
    {"no usable name", tagFile("John Smith", {"NODOT", "MUCHTOOLONG.ZIP", "../A.ZIP", ""}), 0, true},
    {"header only", tagFile("John Smith", {}), 0, true},
    {"short header", std::string(50, 'x'), 0, true},
    {"garbage", std::string(1000, '\xFF'), 0, false},  // no owner of that name
    {"empty", "", 0, true},
    {"huge without names", tagFile("John Smith", {}) + std::string(5'000'000, '\0'), 0, true},
    {"an odd tail", tagFile("John Smith", {"A.ZIP"}) + "xyz", 1, true},
};

class TagFiles : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagFiles, DamagedOrEmpty) {
  const TagCase& c = GetParam();
  TagFixture f;
  f.dir.write("BBS/BBSTAGFL.3", c.content);
  checkTagFile(f.door);
  EXPECT_EQ(f.door.transfer.tagCount, c.tagCount);
  EXPECT_EQ(f.dir.exists("BBS/BBSTAGFL.3"), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagFiles, ::testing::ValuesIn(tagCases), [](const auto& info) {
  std::string n;
  // Test names may hold only letters, digits and underscores, so "no usable name" becomes
  // no_usable_name; two rows must not end up with the same name. The cast is needed because
  // isalnum is undefined for negative char values.
  for (char ch : std::string(info.param.name)) n += std::isalnum((unsigned char)ch) ? ch : '_';
  return n;
});

TEST(TaggedFiles, SelectedOnceFromTheTagFileWithinTheAreas) {
  TagFixture f;
  f.dir.write("BBS/BBSTAGFL.3",
              tagFile("John Smith", {"c.zip", "../SECRET.ZIP", "/X/SECRET.ZIP", "A.ZIP"}));
  checkTagFile(f.door);
  // While tags are waiting they take the place of the typed names, so ignored.txt is never looked
  // for.
  searchFiles(f.door, "ignored.txt");
  EXPECT_EQ(f.selected(), (Names{"A.ZIP", "C.ZIP"}));
  // The message counts all four tagged names, including the two with paths that are then not
  // selected.
  EXPECT_EQ(f.said("Searching for tagged files...[4 tagged]"), 1);
  EXPECT_TRUE(f.door.transfer.selectionFromTagFile);
  EXPECT_EQ(f.door.transfer.tagCount, 0);  // used once
  // With the count back at 0 the typed name is used again, and the flag for a selection from the
  // tag file is cleared.
  searchFiles(f.door, "B.ZIP");
  EXPECT_EQ(f.selected(), (Names{"B.ZIP"}));
  EXPECT_FALSE(f.door.transfer.selectionFromTagFile);
}

TEST(TaggedFiles, UntagEmptiesTheSentFilesRecordOnly) {
  TagFixture f;
  const std::string original = tagFile("John Smith", {"A.ZIP", "B.ZIP", "B.ZIP"});
  f.dir.write("BBS/BBSTAGFL.3", original);
  untagFile(f.door, "b.zip");
  std::string expected = original;
  // The header takes the first record's space, A.ZIP the second, so the first B.ZIP starts at 2 *
  // tagRecordSize. Its length becomes 0 and the twelve name bytes blanks. The second B.ZIP stays:
  // one call empties one record, and the case of the name does not matter.
  expected.replace(2 * tagRecordSize, 13, std::string(1, '\0') + std::string(12, ' '));
  EXPECT_EQ(f.tags(), expected);
  untagFile(f.door, "NONE.ZIP");  // nothing to do
  EXPECT_EQ(f.tags(), expected);
}

TEST(TaggedFiles, StartedWhenTheGbpProgramConnects) {
  TagFixture f;
  f.door.transfer.gbpConnected = false;
  f.dir.write("BBS/BBSTAGFL.3", tagFile("John Smith", {"B.ZIP", "C.ZIP"}));
  checkTagFile(f.door);
  // The tags were read while GBP was away; setting the flag by hand plays the part of the
  // connection, which has to come before the selection.
  f.door.transfer.gbpConnected = true;
  selectTaggedFilesAtConnection(f.door);
  EXPECT_EQ(f.selected(), (Names{"B.ZIP", "C.ZIP"}));
  EXPECT_TRUE(f.door.transfer.downloading);
  EXPECT_EQ(f.door.transfer.fileCount, 2);
  // Once per run: a second connection selects nothing more.
  f.door.transfer.downloading = false;
  // The flag was cleared just before, so a second start would set it again and be noticed.
  selectTaggedFilesAtConnection(f.door);
  EXPECT_FALSE(f.door.transfer.downloading);
}

// A daily limit of -1 means there is none. expected is compared with the whole line, leading blank
// included.
struct InfoCase {
  const char* name;
  bool local;
  int32_t level, daily, today;
  bool fileRatio;
  int32_t uploads, ratio, downloads;
  const char* expected;
};
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

// The smaller of two amounts is shown: what is left of the day, 500 - 100 = 400, or what fits in
// the time, 13500. An overdrawn day, 500 - 600, shows 0 instead of a negative number. MaxFiles is
// uploads times ratio less downloads, 3 * 5 - 4 = 11, and also stops at 0. A local session has no
// limit by time, and the sysop's level shows neither KB nor files even with the file ratio on.
const InfoCase infoCases[] = {
    {"sysop level", false, 1000, 500, 0, true, 0, 5, 0,
     "No limits at Sysoplevel, paths whithout! wildcards allowed"},
    {"daily limit below the time", false, 100, 500, 100, false, 0, 0, 0, "KB left today = 400"},
    {"no daily limit", false, 100, -1, 0, false, 0, 0, 0, "MaxKB in time left = 13500"},
    {"time below the daily limit", false, 100, 100000, 0, false, 0, 0, 0,
     "MaxKB in time left = 13500"},
    {"local without limit", true, 100, -1, 0, false, 0, 0, 0, " No KB-limit"},
    {"limit used up", true, 100, 500, 600, false, 0, 0, 0, "KB left today = 0"},
    {"file ratio without uploads", false, 100, 500, 100, true, 0, 5, 3,
     "KB left today = 400, MaxFiles = 0"},
    {"file ratio with uploads", false, 100, 500, 100, true, 3, 5, 4,
     "KB left today = 400, MaxFiles = 11"},
};

class InfoLine : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoLine, Table) {
  const InfoCase& c = GetParam();
  DownloadFixture f;
  SessionState& s = f.door.session;
  s.localMode = c.local;
  s.securityLevel = c.level;
  s.dailyKbLimit = c.daily;
  s.kbToday = c.today;
  // 38400 / 10 = 3840 bytes a second; times 3600 seconds that is 13824000 bytes, and divided by
  // 1024 it is the 13500 KB in the table.
  s.commSpeed = 38400;
  s.timeLeft = 3600;  // 3840 bytes a second for an hour: 13500 KB
  f.door.settings.useFileRatio = c.fileRatio;
  s.uploadsCount = c.uploads;
  s.fileRatio = c.ratio;
  s.downloadsCount = c.downloads;
  EXPECT_EQ(downloadInfoLine(f.door), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoLine, ::testing::ValuesIn(infoCases), [](const auto& info) {
  std::string n;
  for (char ch : std::string(info.param.name)) n += std::isalnum((unsigned char)ch) ? ch : '_';
  return n;
});

TEST(DownloadCommand, AsksAndStartsTheTransfer) {
  TagFixture f;
  // The keys must be waiting before the command runs, since it reads them itself. A blank
  // separates the names and the return ends the answer.
  f.recording.input = "a.zip b.zip\r";
  askDownload(f.door);
  EXPECT_EQ(f.selected(), (Names{"A.ZIP", "B.ZIP"}));
  EXPECT_TRUE(f.door.transfer.downloading);
  EXPECT_EQ(f.door.transfer.fileCount, 2);
  EXPECT_EQ(f.said("File(s) to download : "), 1);
  EXPECT_EQ(f.said("MaxKB in time left = 13500"), 1);
}

// setUp changes the fixture before the command; nullptr leaves it as it is, for rows where the
// typed text alone causes the refusal.
struct RefusalCase {
  const char* name;
  std::function<void(DownloadFixture&)> setUp;
  const char* typed;
  const char* message;  // "" = nothing said at all
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase refusalCases[] = {
    {"downloads off", [](DownloadFixture& f) { f.door.settings.downloadAllowed = false; }, "A.ZIP\r", ""},
    {"no GBP", [](DownloadFixture& f) { f.door.transfer.gbpConnected = false; }, "A.ZIP\r",
     "Start your Gabbler Protocol [GBP] first please"},
    {"busy", [](DownloadFixture& f) { f.door.transfer.downloading = true; }, "A.ZIP\r",
     "Busy downloading already, wait for transfers to finish"},
    {"no dot", nullptr, "AZIP\r", "Not a valid filename"},
    {"empty", nullptr, "\r", "Not a valid filename"},
    {"local session on a caller's terminal",
     [](DownloadFixture& f) {
       // A local session whose console is not marked as the sysop's. Nothing is typed, so the
       // refusal has to come before any name is asked for.
       f.door.session.localMode = true;
       f.door.session.localView = true;
       f.door.terminal.mode = TerminalMode::localConsole;
       f.door.session.sysopConsole = false;
     },
     "", "Downloading needs GBP, not available in a local session"},
};

class DownloadRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DownloadRefusal, Table) {
  const RefusalCase& c = GetParam();
  TagFixture f;
  // Calling an empty std::function would throw, so the rows with nullptr are skipped here.
  if (c.setUp) c.setUp(f);
  // The busy row starts with a transfer already running, so the test checks that the flag has not
  // changed instead of expecting false.
  const bool busy = f.door.transfer.downloading;
  f.recording.input = c.typed;
  askDownload(f.door);
  EXPECT_EQ(f.door.transfer.downloading, busy);
  EXPECT_EQ(f.listFile(), "");
  if (*c.message) {
    // The message may go to the caller or to the console screen, depending on the session. The sum
    // must be exactly 1: neither missing, nor said twice, nor shown in both places.
    EXPECT_EQ(f.said(c.message) + int(test::screenShows(f.console, c.message)), 1);
  } else {
    EXPECT_EQ(f.recording.sent, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : std::string(info.param.name))
                             n += std::isalnum((unsigned char)ch) ? ch : '_';
                           return n;
                         });

// The sysop at his own console: a local session whose keys are the console's.
struct LocalFixture : TagFixture {
  // The terminal mode is set in the session and in the terminal itself so that the two agree. GBP
  // stays off, which shows that local copies start without it, and OUT is made as a target
  // directory that exists.
  LocalFixture() {
    door.session.localMode = true;
    door.session.sysopConsole = true;
    door.session.terminalMode = TerminalMode::localConsole;
    door.terminal.mode = TerminalMode::localConsole;
    door.session.localView = true;
    door.transfer.gbpConnected = false;
    std::filesystem::create_directories(dir / "OUT");
  }
  // Looks at the printed lines first and then at the screen, because a message may appear in
  // either.
  bool shown(const std::string& text) const {
    for (const std::string& line : console.lines)
      if (line.find(text) != std::string::npos) return true;
    return test::screenText(console).find(text) != std::string::npos;
  }
};

TEST(LocalCopy, TheSysopNamesTheTargetDirectory) {
  LocalFixture f;
  // Two answers are queued, the file name and then the directory. The directory is typed in small
  // letters, and the result has the name as it is on disk, with a slash added.
  f.console.type("a.zip\r" + f.dir.path() + "out\r");
  askDownload(f.door);
  EXPECT_EQ(f.door.transfer.targetDirectory, f.dir.path() + "OUT/");
  EXPECT_EQ(f.selected(), (Names{"A.ZIP"}));
  EXPECT_TRUE(f.door.transfer.downloading);
}

TEST(LocalCopy, BadDirectoriesEndTheCommand) {
  for (const std::string& answer : {std::string("/"), std::string("")}) {
    // A fresh fixture for each answer, so nothing from the first refusal carries over to the
    // second.
    LocalFixture f;
    f.console.type("a.zip\r" + answer + "\r");
    askDownload(f.door);
    EXPECT_TRUE(f.shown("Invalid directory specified")) << answer;
    EXPECT_FALSE(f.door.transfer.downloading);
  }
  LocalFixture f;
  // This path is well formed but does not exist, which gives a different message and leaves the
  // target directory empty.
  f.console.type("a.zip\r" + f.dir.path() + "NOWHERE\r");
  askDownload(f.door);
  EXPECT_TRUE(f.shown("Subdirectory not found"));
  EXPECT_FALSE(f.door.transfer.downloading);
  EXPECT_EQ(f.door.transfer.targetDirectory, "");
}

TEST(LocalCopy, TaggedFilesAtTheStartOfAChatCycle) {
  LocalFixture f;
  f.dir.write("BBS/BBSTAGFL.3", tagFile("John Smith", {"B.ZIP"}));
  checkTagFile(f.door);
  // The file names come from the tags, so the directory is the only question left to answer.
  f.console.type(f.dir.path() + "OUT\r");
  copyTaggedFilesLocally(f.door);
  EXPECT_EQ(f.selected(), (Names{"B.ZIP"}));
  EXPECT_TRUE(f.door.transfer.downloading);
  EXPECT_EQ(f.door.transfer.targetDirectory, f.dir.path() + "OUT/");
}

TEST(LocalCopy, NeverOnACallersTerminal) {
  LocalFixture f;
  f.door.session.sysopConsole = false;
  f.dir.write("BBS/BBSTAGFL.3", tagFile("John Smith", {"B.ZIP"}));
  checkTagFile(f.door);
  // The answer is queued although no question may come: if the directory were asked for after all,
  // the target would be set and the checks below would fail.
  f.console.type(f.dir.path() + "OUT\r");
  copyTaggedFilesLocally(f.door);
  EXPECT_FALSE(f.door.transfer.downloading);
  EXPECT_EQ(f.door.transfer.targetDirectory, "");
  EXPECT_EQ(f.listFile(), "");
}

}  // namespace
}  // namespace gabbler
