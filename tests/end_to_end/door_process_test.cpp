// The real door binary: started headless as a BBS starts it, fatal start-ups end with
// errorlevel 99 and a "! " log line; a local session on the sysop's terminal, left from
// the chat menu, ends with 0 and writes the caller's data back.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "common/bytes.hpp"
#include "tests/session_support.hpp"
#include "tests/support/process.hpp"
#include "tools/caller/caller.hpp"

namespace gabbler {
namespace {

using test::logLines;
using test::RunResult;
using test::TempDir;

RunResult runGabbler(const TempDir& dir, const std::vector<std::string>& args,
                     std::map<std::string, std::string> env = {}) {
  if (!env.count("GABBLER")) env["GABBLER"] = dir.path();
  return test::runProgram(test::buildPath("gabbler"), args, env, dir.path());
}

// A local session on the sysop's terminal: the door shows the chat menu there and he
// leaves it with ESC. Gives the errorlevel (negative when the menu never came).
int runLocalSession(const TempDir& dir, const std::vector<std::string>& args) {
  caller::Caller sysop(25, 80);
  caller::StartOptions o;
  o.program = test::buildPath("gabbler");
  o.args = args;
  o.env = caller::ansiTerminalEnvironment();
  o.env["GABBLER"] = dir.path();
  o.env["GABBLER_SYSOP_CONSOLE"] = "1";
  o.workingDir = dir.path();
  o.rawTerminal = false;
  sysop.screen().utf8 = true;
  if (!sysop.start(o)) return -10;
  if (!sysop.waitFor("[ESC] Exit to BBS", 30000)) {
    ADD_FAILURE() << sysop.screen().dump();
    return -11;
  }
  sysop.type("\x1b");
  return sysop.waitExit(60000);
}

// An installation for a Remote Access 2.x BBS.
void installRemoteAccess2(const TempDir& dir) {
  Configuration c = test::testConfiguration(dir.path());
  c.bbsType = 1;
  c.raVersion = 1;
  test::install(dir, c);
}

// Runs the door and expects a fatal stop logged as the first line of `logName`.
void expectFatal(const TempDir& dir, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& logName,
                 const std::string& message) {
  const RunResult run = runGabbler(dir, args, env);
  const std::string logContent = dir.read(logName);
  EXPECT_EQ(run.exitCode, 99);
  EXPECT_EQ(run.output, "");  // headless: nothing on the caller's line
  const auto log = logLines(logContent);
  ASSERT_FALSE(log.empty()) << message;
  EXPECT_TRUE(std::regex_match(log[0], std::regex("! \\d\\d:\\d\\d:\\d\\d  .*"))) << log[0];
  EXPECT_EQ(log[0].substr(12), message);
}

TEST(DoorProcess, EnvironmentVariableTooShort) {
  TempDir dir;
  expectFatal(dir, {}, {{"GABBLER", "C:"}}, "GABBLER.ERR",
              "Environment variabele GABBLER not correctly defined");
}

TEST(DoorProcess, ConfigurationMissingOrUnusable) {
  std::mt19937 random(7);
  std::string garbage(3000, '\0');
  for (char& c : garbage) c = char(random());
  TempDir model;
  platform::PosixFiles files;
  writeConfiguration(files, model.path(), test::testConfiguration(model.path()));
  const std::string good = model.read("GABBLER.DAT");
  std::string version24 = good;
  version24.replace(version24.find("25 "), 3, "24 ");
  std::string lowerSignature = good;
  lowerSignature.replace(0, 7, "gabbler");

  const std::string wrong = "GABBLER.DAT is incorrect or from wrong GBSETUP, use GBSETUP V2.51";
  struct Case {
    const char* label;
    std::optional<std::string> content;
    std::string message;
  } cases[] = {{"missing", std::nullopt, "@GABBLER.DAT NOT FOUND, USE GBSETUP"},
               {"garbage", garbage, wrong},
               {"truncated", good.substr(0, 120), wrong},
               {"empty", std::string(), wrong},
               {"version24", version24, wrong},
               {"signatureCase", lowerSignature, wrong}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (c.content) dir.write("GABBLER.DAT", *c.content);
    const std::string message = c.message[0] == '@' ? dir.path() + c.message.substr(1) : c.message;
    expectFatal(dir, {}, {}, "GABBLER.ERR", message);
    if (c.content) {
      EXPECT_EQ(dir.read("GABBLER.DAT"), *c.content);
    }
  }
}

TEST(DoorProcess, ConfigurationHeldByAnotherProgram) {
  TempDir dir;
  test::install(dir, test::testConfiguration(dir.path()));
  // Held open denying everything, as a setup in the middle of writing it would.
  platform::PosixFiles files;
  platform::Handle held = platform::noHandle;
  ASSERT_EQ(files.open(dir / "GABBLER.DAT", platform::Access::readWrite, platform::Share::denyAll,
                       platform::openExisting, held),
            0);
  expectFatal(dir, {}, {}, "GABBLER.ERR", "Error 32 opening " + (dir / "GABBLER.DAT"));
  files.close(held);
}

// Started like a BBS's door with port 0 and no caller data it could read, the door does not
// take its caller for the sysop.
TEST(DoorProcess, ALocalSessionWithoutCallerDataNeedsTheSysopsWord) {
  TempDir dir;
  test::install(dir, test::testConfiguration(dir.path()));
  expectFatal(dir, {"/P0"}, {}, "GB0.LOG", "Username is undefined");
  EXPECT_EQ(logLines(dir.read("GB0.LOG")).size(), 1u);
}

// A door that stops tells the terminal it was started from, unless that terminal is the
// caller's line (the caller reads the reason in his own screen then).
TEST(DoorProcess, AFatalStopIsShownOnTheTerminalItWasStartedFrom) {
  const struct {
    const char* label;
    std::vector<std::string> args;
    bool installed;
    bool shown;
  } cases[] = {{"the sysop's terminal, no GABBLER", {}, false, true},
               {"the caller's line", {"/P1", "/R38400", "/FAnn", "/N4"}, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    caller::Caller terminal(25, 80);
    caller::StartOptions o;
    o.program = test::buildPath("gabbler");
    o.args = c.args;
    o.workingDir = dir.path();
    o.rawTerminal = false;
    std::string message = "Environment variabele GABBLER not correctly defined";
    if (c.installed) {
      test::install(dir, test::testConfiguration(dir.path()));
      std::filesystem::remove(dir / "CHATS.CHT");
      o.env["GABBLER"] = dir.path();
      message = dir.path() + "?.CHT Files NOT FOUND, use GBSETUP /R to generate them";
    }
    ASSERT_TRUE(terminal.start(o)) << terminal.error();
    if (c.installed) {
      ASSERT_TRUE(terminal.waitFor("Press [ENTER] to continue", 30000)) << terminal.screen().dump();
      terminal.type("\r");
    }
    EXPECT_EQ(terminal.waitExit(30000), 99);
    terminal.pumpFor(200);
    EXPECT_EQ(terminal.screen().contains("! " + message), c.shown) << terminal.screen().dump();
  }
}

TEST(DoorProcess, ChecksLogIntoTheConfiguredLog) {
  TempDir dir;
  Configuration c = test::testConfiguration(dir.path());
  test::install(dir, c);
  std::filesystem::remove(dir / "CHATS.CHT");
  expectFatal(dir, {"/N4", "/FAnn"}, {}, "GB4.LOG",
              dir.path() + "?.CHT Files NOT FOUND, use GBSETUP /R to generate them");
  EXPECT_FALSE(dir.exists("GABBLER.ERR"));
}

TEST(DoorProcess, NoUserName) {
  TempDir dir;
  test::install(dir, test::testConfiguration(dir.path()));
  expectFatal(dir, {"/P9", "/R2400"}, {{"DSZPORT", "0"}}, "GB0.LOG",
              "Username is undefined");
}

TEST(DoorProcess, UserRecordShorterThanItsLayout) {
  TempDir dir;
  installRemoteAccess2(dir);
  const std::string shortRecord(700, 'x');
  dir.write("RA/EXITINFO.BBS", shortRecord);
  // The caller data is read before the log is named: the line goes to GABBLER.ERR.
  expectFatal(dir, {"/7" + (dir / "RA")}, {}, "GABBLER.ERR",
              dir / "RA/EXITINFO.BBS" +
                  " is too short for a Remote Access 2.x user record (700 of 1318 bytes), check the BBS type in GBSETUP");
  EXPECT_EQ(dir.read("RA/EXITINFO.BBS"), shortRecord);
}

TEST(DoorProcess, UnwritableLogFallsBackToGabblerErr) {
  TempDir dir;
  Configuration c = test::testConfiguration(dir.path());
  c.logFile = dir / "NO/SUCH/DIR/GB.LOG";
  test::install(dir, c);
  EXPECT_EQ(runLocalSession(dir, {}), 0);
  const auto log = logLines(dir.read("GABBLER.ERR"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(12), "The Sysop entered Gabbler");
}

TEST(DoorProcess, LocalSessionInBothLogStyles) {
  for (int mode : {1, 2}) {
    TempDir dir;
    Configuration c = test::testConfiguration(dir.path());
    c.logMode = int16_t(mode);
    test::install(dir, c);
    EXPECT_EQ(runLocalSession(dir, {"/N7"}), 0);
    const auto log = logLines(dir.read("GB7.LOG"));
    ASSERT_EQ(log.size(), 2u);
    const std::string stamp = mode == 1 ? "> \\d\\d:\\d\\d:\\d\\d  " : "> \\d\\d-\\d\\d  \\d\\d:\\d\\d:\\d\\d RA07 ";
    EXPECT_TRUE(std::regex_match(log[0], std::regex(stamp + "The Sysop entered Gabbler"))) << log[0];
    EXPECT_TRUE(std::regex_match(log[1], std::regex(stamp + "User left Gabbler"))) << log[1];
  }
}

TEST(DoorProcess, LocalSessionWritesTheRecordBack) {
  TempDir dir;
  installRemoteAccess2(dir);
  std::mt19937 random(99);
  std::string record(1500, '\0');
  for (char& ch : record) ch = char(random());
  auto* p = reinterpret_cast<uint8_t*>(record.data());
  putU16(p, 0);                        // speed 0: a local session
  p[241] = 10;
  record.replace(242, 10, "JOHN SMITH");
  putU16(p + 721, 15);                 // minutes used
  putU16(p + 723, 25);                 // screen lines (local rows win)
  putU16(p + 1293, 45);                // minutes left
  p[1317] = 1;                         // wants chat from an earlier door
  dir.write("Node1/exitinfo.bbs", record);
  EXPECT_EQ(runLocalSession(dir, {"/7" + (dir / "Node1")}), 0);
  EXPECT_NE(dir.read("GB0.LOG").find("JOHN SMITH entered Gabbler"), std::string::npos);
  // Nobody paged and no time went by: only the wants-chat byte changes.
  std::string expected = record;
  expected[1317] = 0;
  EXPECT_EQ(dir.read("Node1/exitinfo.bbs"), expected);
}

}  // namespace
}  // namespace gabbler
