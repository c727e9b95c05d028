// The ESC menu: every key at every level, the messages, the menu bar as the caller sees
// it, and the two chat settings (subject, privacy) reaching the other member.
#include <gtest/gtest.h>

#include <ostream>

#include "common/bytes.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/session/session.hpp"
#include "platform/clock.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::chatHeader;
using test::memberSlot;
using test::ScriptedSession;

const std::string invalidText = " < is not a valid menuchoice";
const std::string cursorText = "Cursorkeys not allowed, use (back)space instead";

// The caller (line 3, channel 2) in chat A beside Ann (line 7, channel 1); the chat
// screen is up with two windows of 12 lines, the caller's from row 13.
struct InChat : ScriptedSession {
  explicit InChat(int terminalMode = 1) : ScriptedSession(terminalMode) {
    seatMember(1, 7);
    putChat(1, chatHeader(1, 0, 0, "20:00:00", "Weather"), {memberSlot("Ann", "", 1, 24, 7)});
    door.exchange.currentChat = 1;
    EXPECT_EQ(enterChat(door), EnterResult::entered);
    door.session.inChat = true;
    door.windows.chatScreenUp = true;
    door.windows.windowLines = 12;
    door.windows.ownFirstRow = 14;
    door.windows.screenText.assign(24, "");
    door.input.lastTimeCheck = clock.ticks();
  }
  std::string annNotify() const { return bytes("NOTIFY.CHT").substr(0, 2); }
  void emptyAnnNotify() {
    std::string notify = bytes("NOTIFY.CHT");
    notify[0] = notify[1] = 0;
    dir.write("NOTIFY.CHT", notify);
  }
  // Types the keys at the menu; gives escMenu's answer (the caller left the chat).
  bool menu(const std::string& keys) {
    then("", keys);
    bool left = false;
    EXPECT_EQ(run([&] { left = escMenu(door); }), -1) << "the menu waited for more keys";
    return left;
  }
};

struct MenuCase {
  const char* name;
  std::string keys;       // typed after ESC opened the menu; "Z" marks the first key after it
  bool leaves;
  std::string message;    // the status message shown, "" for none
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

const MenuCase menuCases[] = {
    {"InvalidKeyClosesTheMainMenu", "XZ", false, "> X" + invalidText},
    {"InvalidKeyKeepsASubmenuOpen", "MX\x1bZ", false, "> X" + invalidText},
    {"EscapeInASubmenuClosesTheWholeMenu", "M\x1bZ", false, ""},
    {"EscapeAtTheMainLevelCloses", "\x1bZ", false, ""},
    {"LeaveWithL", "LZ", true, ""},
    {"QIsTheSameAsL", "QZ", true, ""},
    // The rest of the key is not typed into the chat.
    {"CursorKeyOfARemoteCaller", "[AZ", false, cursorText},
    {"CursorKeyWithParameters", "[1;5DZ", false, cursorText},
    {"KeyOfAnotherLevelDoesNothing", "OZ", false, ""},
    {"LeaveKeyInASubmenuDoesNothing", "WL\x1bZ", false, ""},
    {"EnterClosesTheMainMenuSilently", "\rZ", false, ""},
    {"EnterKeepsASubmenuOpen", "A\r\x1bZ", false, ""},
    {"PagingOffDoesNothing", "PZ", false, ""},
    {"InformationWaitsForAKey", "IxZ", false, ""},
    {"SubmenuCommandClosesTheMenu", "WRZ", false, ""},
    {"LowerCaseKeysCountAsCapitals", "m\x1bZ", false, ""},
};

class EscMenuKeys : public testing::TestWithParam<MenuCase> {};

TEST_P(EscMenuKeys, ActAndCloseByTheTable) {
  const MenuCase& c = GetParam();
  InChat f;
  const size_t from = f.mark();
  EXPECT_EQ(f.menu(c.keys), c.leaves);
  // Nothing taken past the key that closed the menu: a byte the key reader looked at to
  // tell a lone ESC from a cursor key is still held for the next key.
  EXPECT_EQ(f.door.serial.keyBuffer + f.recording.input, "Z");
  const std::string sent = f.sentSince(from);
  if (c.message.empty()) {
    EXPECT_EQ(sent.find(invalidText), std::string::npos);
    EXPECT_EQ(sent.find(cursorText), std::string::npos);
  } else {
    EXPECT_NE(sent.find(c.message), std::string::npos);
  }
  EXPECT_EQ(f.door.input.menuBarShown, c.leaves);  // L and Q leave the bar for the leaving
  EXPECT_EQ(f.door.session.menuLevel, 0);
  EXPECT_EQ(f.door.session.pagesMade, 0);
}

INSTANTIATE_TEST_SUITE_P(EscMenu, EscMenuKeys, testing::ValuesIn(menuCases),
                         [](const testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

// A "[" typed alone is refused at once after a short wait, and the key typed after the
// message is not taken for the rest of a cursor key.
TEST(EscMenu, ABracketAloneTakesNoLaterKey) {
  InChat f;
  f.then("", "M[");
  f.then(cursorText, "\x1b");
  bool left = true;
  EXPECT_EQ(f.run([&] { left = escMenu(f.door); }), -1) << "the ESC after the message was lost";
  EXPECT_FALSE(left);
  EXPECT_TRUE(f.finished());
  EXPECT_EQ(f.door.session.menuLevel, 0);
}

TEST(EscMenu, EveryPageIsCountedWhenPagingIsOn) {
  InChat f;
  f.door.config.pagingAllowed = 1;
  f.menu("P");
  EXPECT_EQ(f.door.session.pagesMade, 1);
}

TEST(EscMenu, TogglingPrivateReachesTheOthersAndTheRecord) {
  InChat f;
  f.menu("AT");
  EXPECT_NE(f.recording.sent.find("Turned Private ON"), std::string::npos);
  EXPECT_EQ(f.chatRecord(1)[0], '\0');
  EXPECT_EQ(f.annNotify(), std::string("\x03\x02", 2));
  EXPECT_EQ(f.door.chat.openFlag, 0);
  f.emptyAnnNotify();
  f.menu("AT");
  EXPECT_NE(f.recording.sent.find("Turned Private OFF"), std::string::npos);
  EXPECT_EQ(f.chatRecord(1)[0], '\x01');
  EXPECT_EQ(f.annNotify(), std::string("\x03\x02", 2));
  // The members are kept: only the flag was written.
  EXPECT_EQ(f.chatRecord(1).substr(51, 88),
            memberSlot("Ann", "", 1, 24, 7) + memberSlot("John", "Smith", 2, 24, 3));
}

TEST(EscMenu, TogglingPrivateBelowItsLevelIsRefused) {
  InChat f;
  f.door.config.levelPrivateChat = 101;
  f.menu("AT");
  EXPECT_NE(f.recording.sent.find("Turning Chat Private is not allowed"), std::string::npos);
  EXPECT_EQ(f.chatRecord(1)[0], '\x01');
  EXPECT_EQ(f.annNotify(), std::string(2, '\0'));
}

TEST(EscMenu, ANewSubjectIsAskedOnThePromptRowStoredAndAnnounced) {
  InChat f;
  std::string promptRow;
  f.then("", "AN");
  f.then("Subject for your chat : ", "new topic  ").check([&] { promptRow = f.screen.rowTrimmed(16); });
  f.then("", "\r");
  bool left = true;
  EXPECT_EQ(f.run([&] { left = escMenu(f.door); }), -1);
  EXPECT_FALSE(left);
  // Windows of more than 5 lines: a blank row, then the bar; the prompt is read on the
  // bar's second row.
  EXPECT_EQ(f.door.input.promptRow, 16);
  EXPECT_EQ(promptRow, "Subject for your chat : New topic");
  EXPECT_EQ(f.chatRecord(1).substr(11, 40), padText("New topic", 40));
  EXPECT_EQ(f.door.chat.subject, "New topic");
  EXPECT_EQ(f.annNotify(), std::string("\x02\x02", 2));
}

TEST(EscMenu, ASubjectChangeIsRefusedForAFixedSubjectAndForAscii) {
  for (int ascii = 0; ascii < 2; ++ascii) {
    InChat f(ascii ? 0 : 1);
    if (!ascii) f.door.session.fixedSubject[0] = "Fixed";
    f.menu("AN");
    EXPECT_NE(f.recording.sent.find(ascii ? "Not possible in Ascii-mode, please try Ansi or Avatar"
                                           : "Subject is fixed, no change possible"),
              std::string::npos);
    EXPECT_EQ(f.recording.sent.find("Subject for your chat"), std::string::npos);
    EXPECT_EQ(f.chatRecord(1).substr(11, 7), "Weather");
    EXPECT_EQ(f.annNotify(), std::string(2, '\0'));
  }
}

TEST(EscMenu, EmptyingTheWindowSendsAnAsciiCallerAFormFeed) {
  InChat f(0);
  const size_t from = f.mark();
  f.menu("WE");
  EXPECT_NE(f.sentSince(from).find('\f'), std::string::npos);
}

struct BarCase {
  const char* name;
  int level;
  int paging, downloads, bbsType, messages;
  bool downloading;
  std::string first, second;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

const BarCase barCases[] = {
    {"MainPlain", 0, 0, 0, 9, 0, false, " [I]nfoscreen   Ch[A]t Settings      [W]indowmenu",
     " [M]essagesmenu   [?] Help      [L]eave"},
    {"MainAll", 0, 1, 1, 1, 0, false,
     " [I]nfoscreen   Ch[A]t Settings      [W]indowmenu      [P]age Sysop",
     " [M]essagesmenu   [D]ownload         [V]iew Users      [?] Help      [L]eave"},
    {"MainDownloading", 0, 0, 1, 9, 0, true, " [I]nfoscreen   Ch[A]t Settings      [W]indowmenu",
     " [M]essagesmenu   [C]ancel Download  [?] Help      [L]eave"},
    {"MainUsersWithoutDownloads", 0, 0, 0, 4, 0, false,
     " [I]nfoscreen   Ch[A]t Settings      [W]indowmenu",
     " [M]essagesmenu   [V]iew Users                         [?] Help      [L]eave"},
    {"Messages", 1, 0, 0, 9, 1, false,
     " [O]neliner to person in your Chat                             [ESC] Exit",
     " [S]ave current text in window as a message to somebody"},
    {"MessagesWithoutSaving", 1, 0, 0, 9, 0, false,
     " [O]neliner to person in your Chat                             [ESC] Exit", ""},
    {"Window", 2, 0, 0, 9, 0, false,
     " [E]mpty contents of your window                               [ESC] Exit", " [R]edraw screen"},
    {"Settings", 3, 0, 0, 9, 0, false,
     " [T]oggle Private mode                                         [ESC] Exit", " [N]ew subject"},
};

class MenuBarLines : public testing::TestWithParam<BarCase> {};

TEST_P(MenuBarLines, FollowTheLevelAndTheSettings) {
  const BarCase& c = GetParam();
  InChat f;
  f.door.session.menuLevel = int16_t(c.level);
  f.door.config.pagingAllowed = int16_t(c.paging);
  f.door.settings.downloadAllowed = c.downloads == 1;
  f.door.config.bbsType = int16_t(c.bbsType);
  f.door.config.messageWritingAllowed = int16_t(c.messages);
  f.door.transfer.downloading = c.downloading;
  showMenuBar(f.door);
  f.feed();
  EXPECT_EQ(f.screen.rowTrimmed(14), "");
  EXPECT_EQ(f.screen.rowTrimmed(15), c.first);
  EXPECT_EQ(f.screen.rowTrimmed(16), c.second);
  EXPECT_TRUE(f.screen.cell(15, 79).reverse);  // blue to column 79
  EXPECT_EQ(f.screen.textAt(13, 75, 4), "CHAT");
  EXPECT_EQ(f.door.input.promptRow, 16);
}

INSTANTIATE_TEST_SUITE_P(EscMenu, MenuBarLines, testing::ValuesIn(barCases),
                         [](const testing::TestParamInfo<BarCase>& info) { return info.param.name; });

TEST(MenuBar, RemovingItPutsTheWindowRowsBack) {
  InChat f;
  for (int row = 14; row <= 19; ++row) f.door.windows.screenText[size_t(row - 1)] = "text " + std::to_string(row);
  showMenuBar(f.door);
  removeMenuBar(f.door);
  f.feed();
  EXPECT_FALSE(f.door.input.menuBarShown);
  for (int row = 14; row <= 18; ++row) EXPECT_EQ(f.screen.rowTrimmed(row), "text " + std::to_string(row));
  EXPECT_EQ(f.screen.rowTrimmed(19), "");  // five rows for windows of more than 5 lines
  EXPECT_EQ(f.screen.textAt(13, 75, 4), "MENU");
}

// Eight members on 24 lines: 3-line windows, the caller's text rows are 23 and 24. The
// bar's second row is the screen's last: no line end there, so nothing scrolls, and its
// removal restores only rows that exist.
TEST(MenuBar, OnTheLastRowsNothingScrolls) {
  InChat f;
  f.door.windows.windowLines = 3;
  f.door.windows.ownFirstRow = 23;
  f.door.windows.screenText[22] = "twenty-three";
  f.door.windows.screenText[23] = "twenty-four";
  f.recording.sent += "\x1b[1;1ftop row";
  showMenuBar(f.door);
  f.feed();
  EXPECT_EQ(f.screen.rowTrimmed(1), "top row");
  EXPECT_EQ(f.screen.rowTrimmed(23).substr(0, 14), " [I]nfoscreen ");
  EXPECT_EQ(f.screen.rowTrimmed(24).substr(0, 16), " [M]essagesmenu ");
  EXPECT_EQ(f.door.input.promptRow, 24);
  const size_t from = f.mark();
  removeMenuBar(f.door);
  f.feed();
  EXPECT_EQ(f.screen.rowTrimmed(1), "top row");
  EXPECT_EQ(f.screen.rowTrimmed(23), "twenty-three");
  EXPECT_EQ(f.screen.rowTrimmed(24), "twenty-four");
  EXPECT_EQ(f.sentSince(from).find("\x1b[25;"), std::string::npos);
}

TEST(MenuBar, AnAsciiCallerGetsTheBarLinesButNoPositioning) {
  InChat f(0);
  const size_t from = f.mark();
  showMenuBar(f.door);
  removeMenuBar(f.door);
  const std::string sent = f.sentSince(from);
  EXPECT_NE(sent.find(" [I]nfoscreen "), std::string::npos);
  EXPECT_EQ(sent.find("CHAT"), std::string::npos);
  EXPECT_EQ(sent.find("MENU"), std::string::npos);
}

TEST(LeaveChat, ASysopWithOthersPresentIsAskedAboutReturningThemToTheBbs) {
  struct Case {
    int32_t level;
    bool alone;
    std::string answer;
    bool asked;
    bool returned;
  } cases[] = {{64000, false, "Y", true, true},   {64000, false, "N", true, false},
               {64000, false, "\r", true, false}, {64000, true, "", false, false},
               {100, false, "", false, false}};
  for (const Case& c : cases) {
    InChat f;
    f.door.session.securityLevel = c.level;
    if (c.alone) {  // Ann has left meanwhile
      f.putChat(1, chatHeader(1, 0, 0, "20:00:00", "Weather"), {memberSlot("John", "Smith", 2, 24, 3)});
      f.door.chat.members[0] = f.door.chat.members[1];
      f.door.chat.memberCount = 1;
    }
    f.then("", c.answer);
    EXPECT_EQ(f.run([&] { leaveChat(f.door); }), -1);
    EXPECT_EQ(f.recording.sent.find("Do you want other chatter(s) to be returned to the BBS [y/N]?") !=
                  std::string::npos,
              c.asked);
    // Ann's record: event 17 from channel 2, or the departure (5) alone.
    EXPECT_EQ(f.annNotify(), c.returned ? std::string("\x11\x02", 2)
                                        : (c.alone ? std::string(2, '\0') : std::string("\x05\x02", 2)))
        << c.level << c.answer;
    EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\0\0\0", 4));
  }
}

}  // namespace
}  // namespace gabbler
