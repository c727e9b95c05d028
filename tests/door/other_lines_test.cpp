// The list of users on other lines and its actions as the caller sees them: the rows, the
// hidden-user rule, the refusals, and the node message files each action leaves.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "common/text.hpp"
#include "door/session/other_lines.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::ScriptedSession;

const std::string actionBar =
    "[S]end msg [A]sk user to come [F]orce user to come [ENTER] Refresh  [ESC] Return";
const std::string listHeader =
    "Line  User                                Action                   DoNotDisturb";
const std::string reaction = "Speed of reaction will depend on user's activity in the BBS.";
const std::string askBytes =
    "\r\n\r\n\x0b]497 John Smith \x0b]496 3:\r\n\"Please come and join me for a Chat in Gabbler\"\r\n\r\n"
    "\x0b]258\x01\r\n";

// A Remote Access 2.x record.
std::string raRecord(const std::string& name, int line, int flags = 0, int status = 0) {
  std::string r(214, '\0');
  r[0] = char(name.size());
  // As many bytes are replaced as are written, so the record keeps its 214 bytes and the offsets
  // below stay right. The byte before holds the length, 7 for "Ann Lee", and the name has to end
  // before byte 72.
  r.replace(1, name.size(), name);
  r[72] = char(line);
  r[101] = char(status);
  r[102] = char(flags);
  return r;
}

// John Smith (line 3, level 100) on a Remote Access 2.x BBS: Ann on line 1, himself on 3,
// Bob (do not disturb) on 4, Carl (hidden) on 5.
struct OtherLines : ScriptedSession {
  explicit OtherLines(int bbsType = 1) {
    door.config.bbsType = int16_t(bbsType);
    door.config.raVersion = 1;
    door.config.semaphoreDir = dir.path();
    // The caller's level of 100 lies between the two limits: he may ask users to come but not
    // force them, unless a test changes a level.
    door.config.levelAskUsers = 10;
    door.config.levelForceUsers = 500;
    door.session.bbsEnvDir = dir.path();
    door.input.lastTimeCheck = clock.ticks();
    if (bbsType == 1)
      dir.write("USERON.BBS", raRecord("Ann Lee", 1) + std::string(214, '\0') +
                                  raRecord("John Smith", 3, 0, 255) + raRecord("Bob Dnd", 4, 8, 2) +
                                  raRecord("Carl Hidden", 5, 1, 4));
  }
  int view() { return run([&] { viewOtherLines(door); }); }
  std::string row(int r) { return screen.rowTrimmed(r); }
};

TEST(OtherLinesList, RowsAsTheCallerSeesThem) {
  OtherLines v;
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.row(1), listHeader);
  EXPECT_EQ(v.row(2), "  1   Ann Lee" + std::string(29, ' ') + "Browsing through menus" +
                          std::string(13, ' ') + "-");
  EXPECT_EQ(v.row(3), "  3   John Smith" + std::string(26, ' ') + std::string(35, ' ') + "-");
  EXPECT_EQ(v.row(4), "  4   Bob Dnd" + std::string(29, ' ') + padRight("Reading/Posting messages", 35) + "X");
  EXPECT_EQ(v.row(5), actionBar);
  EXPECT_FALSE(v.screen.contains("Carl"));
}

TEST(OtherLinesList, SysopSeesHiddenUsersMarked) {
  OtherLines v;
  // A level equal to the sysop level is enough to see hidden users.
  v.door.session.securityLevel = v.door.config.sysopLevel;
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.row(5), "  5   Carl Hidden" + std::string(25, ' ') + padRight("Chatting with Sysop", 35) + "!");
}

TEST(OtherLinesList, NobodyElse) {
  OtherLines v;
  v.dir.write("USERON.BBS", std::string(214 * 3, '\0'));
  v.then("Nobody else present in Test BBS", "x");
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.finished());
}

TEST(OtherLinesList, NoUserOnlineFileAtAll) {
  // Type 4 makes the fixture skip USERON.BBS; having no list file counts as nobody being there,
  // not as an error.
  OtherLines v(4);
  v.then("Nobody else present in Test BBS", "x");
  EXPECT_EQ(v.view(), -1);
}

TEST(OtherLinesList, EnterRefreshesTheList) {
  OtherLines v;
  // The file changes while the first list is on the screen, so Zoe can appear only if Enter reads
  // it again.
  v.check([&] { v.dir.write("USERON.BBS", raRecord("Zoe New", 1)); });
  v.then(actionBar, "\r");
  v.then("Zoe New", "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_FALSE(v.screen.contains("Ann Lee"));
}

struct ActionCase {
  const char* name;
  int level;
  std::string key;
  std::string line;           // typed at "Users BBSLine : "; "" when not asked
  std::string message;        // typed at "Message : "
  std::string status;
  bool reaction;              // the bottom line says how fast the user will react
  std::string file;           // the node file left afterwards ("" for none)
  std::string bytes;
  std::string force = "";     // forceShellCommand
  int levelForce = 500;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

const ActionCase actionCases[] = {
    {"Ask", 100, "A", "1", "", "Message sent on-line to Ann Lee, press [ENTER]", true, "NODE1.RA", askBytes},
    {"Send", 100, "S", "1", "see you", "Message sent on-line to Ann Lee, press [ENTER]", true, "NODE1.RA",
     "\r\n\r\n\x0b]497 John Smith \x0b]496 3:\r\n\"See you\"\r\n\r\n\x0b]258\x01\r\n"},
    {"ForceBelowLevelButAskStillWorks", 100, "F", "", "", "Your securitylevel is too low, press [ENTER]", false,
     "", ""},
    {"AskBelowLevel", 5, "A", "", "", "Your securitylevel is too low, press [ENTER]", false, "", ""},
    {"DoNotDisturbCannotBeAsked", 100, "A", "4", "", "Sorry, user does not want to be disturbed", false, "", ""},
    {"DoNotDisturbCanBeForced", 100, "F", "4", "", "Bob Dnd forced to enter Gabbler in Chat A", true, "NODE4.RA",
     "\x18gabbler /#A|", "gabbler /#A", 100},
    {"SysopAsksDoNotDisturb", 64000, "A", "4", "", "Message sent on-line to Bob Dnd, press [ENTER]", true,
     "NODE4.RA", askBytes},
    {"HiddenUserNotFound", 100, "A", "5", "", "User not found", false, "", ""},
    {"SysopAsksHiddenUser", 64000, "A", "5", "", "Message sent on-line to Carl Hidden, press [ENTER]", true,
     "NODE5.RA", askBytes},
    {"EmptyLine", 100, "A", "2", "", "No User found on that line.", false, "", ""},
    {"LinePastTheEnd", 100, "A", "99999", "", "No User found on that line.", false, "", ""},
};

class OtherLinesAction : public testing::TestWithParam<ActionCase> {};

TEST_P(OtherLinesAction, Outcome) {
  const ActionCase& c = GetParam();
  OtherLines v;
  v.door.session.securityLevel = c.level;
  v.door.config.levelForceUsers = c.levelForce;
  v.door.config.forceShellCommand = c.force;
  v.then(actionBar, c.key);
  // Added only when the case expects the question; after a refusal by level the prompt doesn't
  // appear and the script would wait in vain.
  if (!c.line.empty()) v.then("Users BBSLine : ", c.line + "\r");
  if (!c.message.empty()) v.then("Message : ", c.message + "\r");
  v.check([&] {
    EXPECT_TRUE(v.screen.contains(c.status)) << v.screen.dump();
    EXPECT_EQ(v.screen.contains(reaction), c.reaction);
  });
  v.then(c.status, "\r");
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.finished());
  // An empty file name matches none of these, so a refusal must leave none of the node files, and
  // a message may reach only the line it was meant for.
  for (const char* name : {"NODE1.RA", "NODE2.RA", "NODE4.RA", "NODE5.RA"})
    EXPECT_EQ(v.dir.exists(name), c.file == name) << name;
  if (!c.file.empty()) {
    EXPECT_EQ(v.dir.read(c.file), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, OtherLinesAction, testing::ValuesIn(actionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The node file of the first message is still there, so the second is refused. The file must hold
// the first message once, neither replaced nor doubled.
TEST(OtherLinesActions, SecondAskBeforeTheFirstWasRead) {
  OtherLines v;
  v.then(actionBar, "A");
  v.then("Users BBSLine : ", "1\r");
  v.then("Message sent on-line to Ann Lee, press [ENTER]", "\r");
  v.then(actionBar, "A");
  v.then("Users BBSLine : ", "1\r");
  v.then("User has a message waiting, try again later.", "\r");
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.dir.read("NODE1.RA"), askBytes);
}

// Zero cancels the question: no complaint as for an empty line, just the list again.
TEST(OtherLinesActions, LineZeroGoesBackToTheList) {
  OtherLines v;
  v.then(actionBar, "A");
  v.then("Users BBSLine : ", "0\r");
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_FALSE(v.screen.contains("No User found"));
  EXPECT_FALSE(v.dir.exists("NODE0.RA"));
}

TEST(OtherLinesActions, SuperBbsCannotForce) {
  OtherLines v(4);
  std::string r(76, '\0');
  r[0] = 3;
  r.replace(1, 3, "Ann");
  v.dir.write("SUSERON.BBS", r);
  v.dir.write("SBBSBUSY.1", "");
  v.door.session.securityLevel = 64000;
  // Forcing is refused before a line is asked for, even at level 64000. Asking still works and
  // writes its own text format to TOLINE1.
  v.then(actionBar, "F");
  v.then("Is not yet possible with SuperBBS", "\r");
  v.then(actionBar, "A");
  v.then("Users BBSLine : ", "1\r");
  v.then("Message sent on-line to Ann, press [ENTER]", "\r");
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.dir.read("TOLINE1"),
            "/MESSAGE,John Smith,3/\r\nPlease come and join me for a Chat in Gabbler\r\n/END/\r\n");
}

TEST(OtherLinesActions, TheUserOnlineFileIsNeverChanged) {
  OtherLines v;
  const std::string before = v.dir.read("USERON.BBS");
  v.then(actionBar, "A");
  v.then("Users BBSLine : ", "1\r");
  v.then("press [ENTER]", "\r");
  v.then(actionBar, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.dir.read("USERON.BBS"), before);
}

}  // namespace
}  // namespace gabbler
