// The start-up sequence in process: checks with their fatal messages, the log writer, the
// information block, the user lists and the way out.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <thread>

#include "door/download/transfer.hpp"
#include "door/session/checks.hpp"
#include "door/session/exit.hpp"
#include "door/session/info_block.hpp"
#include "door/session/log.hpp"
#include "door/session/user_lists.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/no_idle.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/session_support.hpp"

namespace gabbler {
namespace {

using test::DoorFixture;
using test::logLines;

// Compares whole lines, not parts of them, so the wanted text has to include the prefix that the
// console line carries.
bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& l : lines)
    if (l == wanted) return true;
  return false;
}

TEST(Startup, LocalSessionStartsLogsAndLeavesWithErrorlevel0) {
  DoorFixture f;
  install(f.dir, test::testConfiguration(f.dir.path()));
  EXPECT_EQ(runDoor(f, ""), 0);
  const auto log = logLines(f.dir.read("GB0.LOG"));
  // This stops the test before the lines are indexed, and it also proves that a quiet local
  // session logs nothing besides the entry and the leaving.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "> 21:14:09  The Sysop entered Gabbler");
  EXPECT_EQ(log[1], "> 21:14:09  User left Gabbler");
  const SessionState& s = f.door.session;
  EXPECT_TRUE(s.localMode);
  EXPECT_TRUE(s.localView);
  EXPECT_EQ(s.terminalMode, TerminalMode::localConsole);
  EXPECT_EQ(s.userScreenLines, 24);
  // With no name in the command tail the caller is "The Sysop", and the token is that name in
  // capitals with the blank turned into an underscore.
  EXPECT_EQ(s.userToken, "THE_SYSOP");
  EXPECT_EQ(s.lineText, "0");
  EXPECT_EQ(s.weekday, 6);
  EXPECT_EQ(s.spyFileName, f.dir / "CHAT_OUT.TXT");
  EXPECT_EQ(s.fixedSubject.size(), 2u);
  EXPECT_EQ(f.door.chat.memberLimit, 8);  // 24 screen lines / 3
  const auto& lines = f.console.lines;
  EXPECT_EQ(lines.at(0), "");
  EXPECT_EQ(lines.at(1), bulletPrefix + "DOS Time-Slicing support detected and used");
  EXPECT_TRUE(contains(lines, bulletPrefix + "No Userdatafile (gabbler1.def, dorinfo1.def...) found"));
  EXPECT_TRUE(contains(lines, bulletPrefix + "Caller     : The Sysop from Local Terminal"));
  // The local view is on: log lines are not echoed.
  EXPECT_FALSE(contains(lines, bulletPrefix + "The Sysop entered Gabbler"));
}

// A door that got no inotify instance says so once, right after the caller's entry.
TEST(Startup, ADoorNoChangeCanWakeSaysSoOnceInTheLog) {
  // Stands in for an idle object that cannot be woken by file changes; a text returned from
  // wakeTrouble is what the door copies to its log. It is declared before the fixture, so it
  // outlives the door that points to it.
  struct Unwatched : platform::NoIdle {
    std::string wakeTrouble() const override { return "No inotify instance (Too many open files)"; }
  } idle;
  DoorFixture f;
  f.door.os.idle = &idle;
  install(f.dir, test::testConfiguration(f.dir.path()));
  EXPECT_EQ(runDoor(f, ""), 0);
  const auto log = logLines(f.dir.read("GB0.LOG"));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "> 21:14:09  The Sysop entered Gabbler");
  EXPECT_EQ(log[1], "> 21:14:09  No inotify instance (Too many open files)");
  EXPECT_EQ(log[2], "> 21:14:09  User left Gabbler");
}

TEST(Startup, RaExpandedLogStyleWithLineNumbers) {
  // The file name keeps the digits as typed while the log line pads the number to two: "/N05"
  // gives GB05.LOG and "/N7" gives RA07. 255 falls back to 0, "/N0" lets TCNODE decide with its
  // blanks trimmed, and "/N5/../x" stops at the slash, so no path gets into the file name.
  struct Case {
    const char* tail;
    const char* tcnode;
    const char* file;
    const char* line;
  } cases[] = {{"/N7", nullptr, "GB7.LOG", "RA07"},     {"/N12", nullptr, "GB12.LOG", "RA12"},
               {"/N255", nullptr, "GB0.LOG", "RA00"},   {"/N0", " 3 ", "GB3.LOG", "RA03"},
               {"", nullptr, "GB0.LOG", "RA00"},        {"/N05", nullptr, "GB05.LOG", "RA05"},
               {"/N5/../x", nullptr, "GB5.LOG", "RA05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    DoorFixture f;
    if (c.tcnode) f.environment.values["TCNODE"] = c.tcnode;
    Configuration config = test::testConfiguration(f.dir.path());
    config.logMode = 2;
    install(f.dir, config);
    EXPECT_EQ(runDoor(f, std::string(c.tail) + " /Fjohn /Lsmith"), 0);
    const auto log = logLines(f.dir.read(c.file));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::string("> 07-03  21:14:09 ") + c.line + " JOHN SMITH entered Gabbler");
    EXPECT_EQ(log[1], std::string("> 07-03  21:14:09 ") + c.line + " User left Gabbler");
  }
}

TEST(Startup, FirstNameAloneEntersAndMakesTheToken) {
  DoorFixture f;
  install(f.dir, test::testConfiguration(f.dir.path()));
  EXPECT_EQ(runDoor(f, "/Fjohn"), 0);
  // Without a last name the token has no trailing underscore, and the full name no trailing blank.
  EXPECT_EQ(f.door.session.userToken, "JOHN");
  EXPECT_EQ(f.door.session.fullName, "JOHN");
  EXPECT_EQ(logLines(f.dir.read("GB0.LOG")).at(0), "> 21:14:09  JOHN entered Gabbler");
}

TEST(Startup, UnknownLogStyleWritesNothing) {
  DoorFixture f;
  Configuration config = test::testConfiguration(f.dir.path());
  config.logMode = 3;
  install(f.dir, config);
  // An unknown style does not stop the door: the session runs to its normal end, and the log file
  // is not even created.
  EXPECT_EQ(runDoor(f, ""), 0);
  EXPECT_FALSE(f.dir.exists("GB0.LOG"));
}

struct FatalCase {
  const char* label;
  // Runs before install, so it can still change the configuration that gets installed as well as
  // the fixture's console and environment.
  std::function<void(DoorFixture&, Configuration&)> arrange;
  const char* tail;
  std::string message;  // after the program directory when it starts with "@"
};

// GoogleTest finds this by its name and prints the label; without it the parameter would be shown
// as raw bytes.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.label; }

class StartupFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(StartupFatal, LogsWithBangAndEndsWith99) {
  const FatalCase& c = GetParam();
  DoorFixture f;
  Configuration config = test::testConfiguration(f.dir.path());
  c.arrange(f, config);
  install(f.dir, config);
  // Done after install, so that the file is certainly gone when runDoor makes its checks. The
  // label is turned into a std::string because comparing two char pointers would compare
  // addresses.
  if (c.label == std::string("NoExchangeFiles")) std::filesystem::remove(f.dir / "CHATS.CHT");
  EXPECT_EQ(runDoor(f, c.tail), 99);
  // The temporary directory is known only at run time, so "@" stands for it in the table: "@TUNES/
  // NOT FOUND" becomes the directory's path followed by "TUNES/ NOT FOUND".
  const std::string message = c.message[0] == '@' ? f.dir.path() + c.message.substr(1) : c.message;
  const auto log = logLines(f.dir.read("GB0.LOG"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "! 21:14:09  " + message);
  EXPECT_TRUE(f.door.session.fatalStop);
}

const FatalCase fatalCases[] = {
    {"NoExchangeFiles", [](DoorFixture&, Configuration&) {}, "",
     "@?.CHT Files NOT FOUND, use GBSETUP /R to generate them"},
    {"ShortBbsName", [](DoorFixture&, Configuration& c) { c.bbsName = "XY"; }, "",
     "Invalid BBSname, please run GBSETUP"},
    {"NoTuneFile", [](DoorFixture&, Configuration& c) { c.pagingAllowed = 1; }, "",
     "@GABBLER.RAM NOT FOUND, use GBSETUP"},
    {"NoTuneDirectory",
     [](DoorFixture&, Configuration& c) {
       c.pagingAllowed = 1;
       c.pageTunePath = c.exchangeDir + "TUNES/";
     },
     "", "@TUNES/ NOT FOUND, use GBSETUP"},
    {"TooFewScreenLines",
     [](DoorFixture& f, Configuration&) {
       // Static because the door keeps only a pointer to the console and uses it in runDoor, long
       // after this lambda has returned.
       static platform::FakeConsole twelveRows(12);
       f.door.os.console = &twelveRows;
     },
     "",
     "12 or more screenlines required for Gabbler"},
    // Port 9 is beyond COM8: DSZPORT names the port, here 0, so the session is local, but
    // no caller data was read as local.
    {"NoUserName", [](DoorFixture& f, Configuration&) { f.environment.values["DSZPORT"] = " 0 "; }, "/P9 /R2400",
     "Username is undefined"},
};

// The labels become part of the test names, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Startup, StartupFatal, ::testing::ValuesIn(fatalCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Startup, FatalStopAfterTheNameLogsTheLeavingToo) {
  DoorFixture f;
  Configuration config = test::testConfiguration(f.dir.path());
  config.bbsName = "XY";
  install(f.dir, config);
  // The name is known before the check fails, so the way out logs the leaving as well. That line
  // also carries "!", because the stop is still marked as fatal when it is written.
  EXPECT_EQ(runDoor(f, "/Fjohn"), 99);
  const auto log = logLines(f.dir.read("GB0.LOG"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "! 21:14:09  User left Gabbler");
}

TEST(Startup, TempDirectoryMessageNamesTheDirectory) {
  DoorFixture f;
  Configuration config = test::testConfiguration(f.dir.path());
  config.tempDir = f.dir / "NOTEMP/";
  install(f.dir, config);
  EXPECT_EQ(runDoor(f, ""), 99);
  // The directory stands in the middle of this message, where the "@" of the fatal table cannot
  // put it; that only works at the start.
  EXPECT_EQ(logLines(f.dir.read("GB0.LOG")).at(0),
            "! 21:14:09  Tempfile directory " + (f.dir / "NOTEMP/") + " NOT FOUND, use GBSETUP");
}

TEST(Startup, TunesMayBeAFileOrADirectory) {
  for (const char* tune : {"GABBLER.RAM", "TUNES/"}) {
    DoorFixture f;
    Configuration config = test::testConfiguration(f.dir.path());
    config.pagingAllowed = 1;
    config.pageTunePath = f.dir / tune;
    install(f.dir, config);
    // File and directory both exist in each round, so the only difference between the rounds is
    // the kind of path that is configured.
    f.dir.write("GABBLER.RAM", "tune");
    std::filesystem::create_directories(f.dir / "TUNES");
    EXPECT_EQ(runDoor(f, ""), 0) << tune;
  }
}

TEST(Startup, MissingDownloadFilesOnlySwitchDownloadsOff) {
  DoorFixture f;
  Configuration config = test::testConfiguration(f.dir.path());
  config.downloadAllowed = 1;
  config.filesControlPath = f.dir / "AREAS.CTL";
  install(f.dir, config);
  EXPECT_EQ(runDoor(f, ""), 0);
  // The door switches off its working copy in settings and leaves config alone, so code that asks
  // whether downloads are possible must look at settings.
  EXPECT_FALSE(f.door.settings.downloadAllowed);
  EXPECT_EQ(f.door.config.downloadAllowed, 1);  // the configuration stays as loaded
  const auto log = logLines(f.dir.read("GB0.LOG"));
  EXPECT_EQ(log.at(0), "> 21:14:09  " + (f.dir / "AREAS.CTL") + " not found, downloading is disabled");
  EXPECT_TRUE(contains(f.console.lines, bulletPrefix + (f.dir / "AREAS.CTL") + " not found, downloading is disabled"));

  DoorFixture g;
  config = test::testConfiguration(g.dir.path());
  config.downloadAllowed = 1;
  install(g.dir, config);
  // The control file exists this time and the tail is "/)". Downloads still end up off, but
  // silently: the two log lines are the entry and the leaving.
  g.dir.write("GBFILES.CTL", "areas");
  EXPECT_EQ(runDoor(g, "/)"), 0);
  EXPECT_FALSE(g.door.settings.downloadAllowed);
  EXPECT_EQ(logLines(g.dir.read("GB0.LOG")).size(), 2u);
}

TEST(Startup, TimeIsCappedAtNineThousandNineHundredNinetyNineMinutes) {
  DoorFixture f;
  install(f.dir, test::testConfiguration(f.dir.path()));
  // The last line gives 10000 minutes, which would be 600000 seconds. The cap of 9999 minutes
  // makes it 9999 * 60 = 599940.
  f.dir.write("GABBLER1.DEF", "JOHN SMITH\r\nTown\r\n1\r\n0\r\n0\r\n24\r\n10000\r\n");
  EXPECT_EQ(runDoor(f, "/1" + (f.dir / "GABBLER1.DEF")), 0);
  EXPECT_EQ(f.door.session.timeLeft, 599940);
}

TEST(Startup, InactivityRules) {
  DoorFixture f;
  Configuration config = test::testConfiguration(f.dir.path());
  config.inactivityTimeout = -1;
  install(f.dir, config);
  EXPECT_EQ(runDoor(f, ""), 0);
  EXPECT_EQ(f.door.settings.inactivityTimeout, -1);
  EXPECT_TRUE(contains(f.console.lines, bulletPrefix + "Timecheck & Inactivity timeout disabled"));

  // A local session whose console may be a caller's keeps the remote caller's limits.
  DoorFixture caller;
  install(caller.dir, config);
  // Set before runDoor, with the same configured -1 as above. Without the sysop at the console
  // that value is not honoured: the timeout becomes 300, and neither the message about disabled
  // checks nor the sysop key hint is shown.
  caller.door.session.sysopConsole = false;
  EXPECT_EQ(runDoor(caller, "/Fjohn /Lsmith"), 0);
  EXPECT_EQ(caller.door.settings.inactivityTimeout, 300);
  EXPECT_FALSE(contains(caller.console.lines, bulletPrefix + "Timecheck & Inactivity timeout disabled"));
  EXPECT_FALSE(contains(caller.console.lines, bulletPrefix + "Press ALT-I for Info on keys available for the Sysop"));
}

TEST(Startup, NamesAreCutToTwentyCharacters) {
  DoorFixture f;
  install(f.dir, test::testConfiguration(f.dir.path()));
  // The cut comes before the names are joined: 26 letters shrink to the 20 from A to T, and the
  // last name then follows whole in both the token and the full name.
  EXPECT_EQ(runDoor(f, "/Fabcdefghijklmnopqrstuvwxyz /Lsmith"), 0);
  EXPECT_EQ(f.door.session.firstName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(f.door.session.userToken, "ABCDEFGHIJKLMNOPQRST_SMITH");
  EXPECT_EQ(f.door.session.fullName, "ABCDEFGHIJKLMNOPQRST SMITH");  // what the page command gets
}

// Both names are put in capitals and every blank becomes an underscore, also inside a name. The
// joining underscore appears only when there is a last name.
TEST(Startup, UserTokenRule) {
  EXPECT_EQ(makeUserToken("John", "Smith"), "JOHN_SMITH");
  EXPECT_EQ(makeUserToken("John", ""), "JOHN");
  EXPECT_EQ(makeUserToken("Mary Ann", "van Dyke"), "MARY_ANN_VAN_DYKE");
}

TEST(Startup, TransferBlocksFollowTheLineSpeed) {
  struct {
    int32_t speed, size;
    // The expected numbers fit speed / 20 bytes, with size capped at 255 and count rounded up:
    // 5100 gives 255 in one block, 5120 gives 256 and so needs two, and 115200 gives 5760, or 22.6
    // blocks, so 23. Speed 0 is a case of its own with 255 and 5.
    int16_t count;
  } cases[] = {{2400, 120, 1}, {0, 255, 5}, {5100, 255, 1}, {5120, 255, 2}, {115200, 255, 23}};
  for (const auto& c : cases) {
    int32_t size = 0;
    int16_t count = 0;
    transferBlocks(c.speed, size, count);
    EXPECT_EQ(size, c.size) << c.speed;
    EXPECT_EQ(count, c.count) << c.speed;
  }
}

TEST(Log, EchoesWhileTheViewIsOff) {
  DoorFixture f;
  f.door.session.logFileName = f.dir / "LOGS/GB.LOG";  // no such directory
  f.door.config.logMode = 7;                            // and no style: nothing is written
  writeLog(f.door, "hello");
  EXPECT_FALSE(f.dir.exists("LOGS"));
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "hello");
  // The same call now shows "! " in place of the bullet, since the prefix follows fatalStop at the
  // moment of writing.
  f.door.session.fatalStop = true;
  writeLog(f.door, "stop");
  EXPECT_EQ(f.console.lines.back(), "! stop");
  // With the view on, showLocal prints nothing, so the last console line is still the one from
  // before.
  f.door.session.localView = true;
  showLocal(f.door, "not shown");
  EXPECT_EQ(f.console.lines.back(), "! stop");
}

TEST(Log, DoorsSharingALogNeverMixTheirLines) {
  test::TempDir dir;
  const std::string path = dir / "SHARED.LOG";
  // Each thread has a door of its own and shares nothing but the path, so the lines can only be
  // kept whole by the way writeLog writes to the file.
  auto writer = [&](const std::string& name) {
    DoorFixture f;
    f.door.session.logFileName = path;
    f.door.session.localView = true;
    for (int i = 0; i < 400; ++i) writeLog(f.door, name + std::string(60, '.') + std::to_string(i));
  };
  std::thread first(writer, "first");
  std::thread second(writer, "second");
  first.join();
  second.join();
  const auto lines = logLines(dir.read("SHARED.LOG"));
  // Two writers with 400 lines each. The count finds lost lines, and the full match on each line
  // finds two that ran into each other.
  ASSERT_EQ(lines.size(), 800u);
  for (const std::string& l : lines)
    EXPECT_TRUE(std::regex_match(l, std::regex("> 21:14:09  (first|second)\\.{60}\\d+"))) << l;
}

TEST(Log, FatalErrorWithTheViewOnWaitsForEnter) {
  DoorFixture f;
  f.door.session.logFileName = f.dir / "GB.LOG";
  f.door.session.localView = true;
  // The keys are queued beforehand because fatalError does not return until it has seen Enter. The
  // "x" is taken and ignored, and the "\r" ends the wait.
  f.console.type("x\r");
  // Starts at a value the door does not use here, so a call that returns without throwing fails
  // the check.
  int errorlevel = -1;
  try {
    fatalError(f.door, "Broken");
  } catch (const DoorExit& exit) {
    errorlevel = exit.errorlevel;
  }
  EXPECT_EQ(errorlevel, 99);
  EXPECT_EQ(f.console.readKey(), "");  // both keys were taken
  EXPECT_EQ(logLines(f.dir.read("GB.LOG")).at(0), "! 21:14:09  Broken");
}

TEST(Exit, ErrorlevelsAndCleanUp) {
  struct Case {
    bool paged;
    int32_t kb;
    bool fatal;
    // Paging counts 1 and downloaded data counts 2, so both together give 3. A fatal stop
    // overrides the sum with 99.
    int level;
  } cases[] = {{false, 0, false, 0}, {true, 0, false, 1}, {false, 5, false, 2},
               {true, 5, false, 3},  {true, 5, true, 99}};
  for (const Case& c : cases) {
    DoorFixture f;
    f.door.config.bbsType = 1;
    f.door.config.tempDir = f.dir.path();
    f.door.session.logFileName = f.dir / "GB.LOG";
    f.door.session.userToken = "JOHN";
    f.door.session.userDoesFile = f.dir / "USERDOES.2";
    f.door.paging.userPaged = c.paged;
    f.door.transfer.sessionKb = c.kb;
    f.door.session.fatalStop = c.fatal;
    f.dir.write("USERDOES.2", "Gabbler\r\n");
    f.dir.write("SYSOPTSR.YEL", "");
    int errorlevel = -1;
    try {
      exitDoor(f.door);
    } catch (const DoorExit& exit) {
      errorlevel = exit.errorlevel;
    }
    EXPECT_EQ(errorlevel, c.level);
    EXPECT_FALSE(f.dir.exists("USERDOES.2"));
    // The page request file goes only when the user paged in this session, also on a fatal stop.
    // USERDOES.2 is removed in all five cases.
    EXPECT_EQ(f.dir.exists("SYSOPTSR.YEL"), !c.paged);
    EXPECT_EQ(logLines(f.dir.read("GB.LOG")).back().substr(0, 2), c.fatal ? "! " : "> ");
  }
}

TEST(Exit, CarrierLossIsLogged) {
  DoorFixture f;
  platform::RecordingLine line;
  line.carrierOn = false;
  f.door.os.line = &line;
  // The session has to be remote for this, because in local mode the carrier always counts as
  // present and the line is not asked.
  f.door.session.localMode = false;
  f.door.session.logFileName = f.dir / "GB.LOG";
  f.door.session.userToken = "JOHN";
  EXPECT_THROW(exitDoor(f.door), DoorExit);
  EXPECT_EQ(logLines(f.dir.read("GB.LOG")).at(0), "> 21:14:09  Carrier was dropped by user");
}

TEST(InfoBlock, LinesFollowTheSettings) {
  DoorFixture f;
  SessionState& s = f.door.session;
  s.firstName = "JOHN";
  s.lastName = "SMITH";
  s.city = "Springfield";
  s.securityLevel = 100;
  s.commPortText = "2";
  s.lineText = "3";
  s.speedText = "38400";
  s.downloadKb = 900;
  s.downloadsCount = 12;
  s.kbToday = 100;
  s.uploadKb = 300;
  s.uploadsCount = 4;
  s.kbRatio = 5;
  s.fileRatio = 3;
  s.messagesPosted = 77;
  s.useHandlesSwitch = true;
  Configuration& c = f.door.config;
  c.separatorChar = '-';
  f.door.settings.downloadAllowed = true;
  f.door.settings.useKbRatio = true;
  f.door.settings.useFileRatio = true;
  c.messageWritingAllowed = 1;
  c.holidayMode = 1;
  showInfoBlock(f.door);
  const std::string sep = bulletPrefix + std::string(77, '-');
  // The whole list is compared, so order, separators and trailing blanks matter, as in "No KBlimit
  // " and after "File-ratio". The daily limit was left unset, which gives the words instead of a
  // number.
  const std::vector<std::string> expected = {
      sep,
      bulletPrefix + "Gabbler V2.51",
      sep,
      bulletPrefix + "Caller     : JOHN SMITH from Springfield (handles used!)",
      bulletPrefix + "SecLevel   : 100, connected via COM2 on line 3 at 38400 BPS",
      bulletPrefix + "Downloads  : 900Kb in 12files (100Kb today)",
      bulletPrefix + "Uploads    : 300Kb in 4files",
      bulletPrefix + "Daily limit: No KBlimit ",
      bulletPrefix + "Ratios     : 5:1 Kb-ratio  3:1 File-ratio  ",
      bulletPrefix + "Msgs posted: 77",
      sep,
      bulletPrefix + "Press ALT-I for Info on keys available for the Sysop",
      "> Sysop on Holiday is ON, use GBSETUP to turn it OFF.",
  };
  EXPECT_EQ(f.console.lines, expected);

  DoorFixture g;
  // The second door sets only a limit and downloads. With both ratio switches off one line says
  // "No ratios", and without message writing the line about posted messages is left out.
  g.door.session.dailyKbLimit = 2048;
  g.door.settings.downloadAllowed = true;
  showInfoBlock(g.door);
  EXPECT_TRUE(contains(g.console.lines, bulletPrefix + "Daily limit: 2048 Kb"));
  EXPECT_TRUE(contains(g.console.lines, bulletPrefix + "Ratios     : No ratios"));
  EXPECT_FALSE(contains(g.console.lines, bulletPrefix + "Msgs posted: 0"));
}

class UserLists : public ::testing::Test {
 protected:
  DoorFixture f;
  // Only the paths are set here. Each test writes just the lists it needs, and a list that does
  // not exist counts as empty.
  void SetUp() override {
    SessionState& s = f.door.session;
    s.noChatFile = f.dir / "GBNOCHAT.CTL";
    s.page24File = f.dir / "GB24PAGE.CTL";
    s.noPageFile = f.dir / "GBNOPAGE.CTL";
    s.spyListFile = f.dir / "GBSPY.CTL";
    s.logFileName = f.dir / "GB.LOG";
  }
};

TEST_F(UserLists, NoChatMatchesBlanksAsUnderscores) {
  // Two of the three lines match JOHN_SMITH: outer blanks are trimmed, case is ignored and the
  // inner blank counts as an underscore. The same "john smith" in GB24PAGE.CTL does not match.
  f.dir.write("GBNOCHAT.CTL", "someone else\r\n  john smith \r\nJOHN_SMITH\r\n");
  f.dir.write("GB24PAGE.CTL", "john smith\r\n");
  readUserControlFiles(f.door, "JOHN_SMITH");
  EXPECT_TRUE(f.door.session.notAllowed);
  EXPECT_FALSE(f.door.paging.page24Hours);  // a blank stays a blank in this list
  // Every matching line of GBNOCHAT.CTL prints.
  int printed = 0;
  for (const auto& l : f.console.lines) printed += l == bulletPrefix + "User is not allowed to enter Gabbler";
  EXPECT_EQ(printed, 2);
}

TEST_F(UserLists, TwentyFourHourPagingSkipsTheNoPageList) {
  f.dir.write("GB24PAGE.CTL", "john_smith\n");
  // This entry would match on its own, as the next test shows, so noPaging stays false only
  // because a hit in the 24-hour list makes the door skip this one.
  f.dir.write("GBNOPAGE.CTL", "JOHN SMITH\n");
  readUserControlFiles(f.door, "JOHN_SMITH");
  EXPECT_TRUE(f.door.paging.page24Hours);
  EXPECT_FALSE(f.door.paging.noPaging);
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "User can page 24 hours a day");
}

TEST_F(UserLists, NoPageAndSuperBbsReplacements) {
  f.dir.write("GBNOPAGE.CTL", "john smith\n");
  readUserControlFiles(f.door, "JOHN_SMITH");
  EXPECT_TRUE(f.door.paging.noPaging);
  EXPECT_EQ(f.console.lines.back(), bulletPrefix + "User is not allowed to page you");

  DoorFixture g;
  g.door.config.bbsType = 4;
  g.door.session.bbsEnvDir = g.dir / "SBBS/";
  g.door.session.noChatFile = g.dir / "GBNOCHAT.CTL";
  g.door.session.noPageFile = g.dir / "GBNOPAGE.CTL";
  // The caller stands in GBNOCHAT.CTL but not in the nochat.ctl that replaces it, so notAllowed
  // staying false proves that the first list was not read. The lower-case file name shows that the
  // replacement is found whatever its case.
  g.dir.write("GBNOCHAT.CTL", "john smith\n");
  g.dir.write("SBBS/nochat.ctl", "other user\n");
  g.dir.write("SBBS/NOYELL.CTL", "John Smith\n");
  readUserControlFiles(g.door, "JOHN_SMITH");
  EXPECT_FALSE(g.door.session.notAllowed);
  EXPECT_TRUE(g.door.paging.noPaging);
  EXPECT_TRUE(contains(g.console.lines, "> Using NOCHAT.CTL instead of GBNOCHAT.CTL"));
  EXPECT_TRUE(contains(g.console.lines, "> Using NOYELL.CTL instead of GBNOPAGE.CTL"));
}

TEST_F(UserLists, SpyListLogsAndMissingFilesMeanNoEntries) {
  readUserControlFiles(f.door, "JOHN_SMITH");
  readSpyList(f.door, "JOHN_SMITH");
  EXPECT_FALSE(f.door.session.notAllowed || f.door.paging.page24Hours || f.door.paging.noPaging ||
               f.door.session.spyMode);
  // The entry has to be found after a line of 10000 characters and with a Ctrl-Z, the old DOS
  // end-of-file mark, right behind the name.
  f.dir.write("GBSPY.CTL", std::string(10000, 'x') + "\r\njohn_smith\x1A\r\n");
  readSpyList(f.door, "JOHN_SMITH");
  EXPECT_TRUE(f.door.session.spyMode);
  EXPECT_EQ(logLines(f.dir.read("GB.LOG")).at(0), "> 21:14:09  Spymode activated for all chats with JOHN_SMITH");
}

}  // namespace
}  // namespace gabbler
