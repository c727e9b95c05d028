// The chat cycle and the session entry: joining, the arrival told to the others, the spy
// log, leaving, the direct and sysop chats, a line dropping in the chat; the greeting,
// the ASCII offer and the refused caller.
#include <gtest/gtest.h>

#include <regex>

#include "common/bytes.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/chat/new_chat.hpp"
#include "door/session/session.hpp"
#include "platform/clock.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::chatHeader;
using test::memberSlot;
using test::ScriptedSession;

using test::menuPrompt;

// Ann (line 7, channel 1) alone in chat B "Weather"; her door takes every event sent to
// her at once and notes it.
struct Cycle : ScriptedSession {
  // Event codes in the order they reached Ann; the tests compare the whole list, so a surplus or
  // misplaced event fails too.
  std::vector<int> annEvents;
  explicit Cycle(int terminalMode = 1) : ScriptedSession(terminalMode) {
    seatMember(1, 7);
    putChat(2, chatHeader(1, 0, 0, "20:00:00", "Weather"), {memberSlot("Ann", "", 1, 24, 7)});
    // Emptying her slot at each idle keeps one event from hiding the next. The lambda holds this,
    // so a Cycle must stay where it was built.
    everyIdle = [this] { takeAnnsEvents(); };
  }
  // The first two bytes of NOTIFY.CHT belong to channel 1: the event code and the sender's
  // channel. A code of 0 means nothing is waiting. Both bytes are zeroed and written back, or the
  // same event would be noted again at the next idle.
  void takeAnnsEvents() {
    std::string notify = bytes("NOTIFY.CHT");
    if (notify[0] == 0) return;
    annEvents.push_back(static_cast<unsigned char>(notify[0]));
    EXPECT_EQ(notify[1], '\x02') << "the sender is the caller's channel";
    notify[0] = notify[1] = 0;
    dir.write("NOTIFY.CHT", notify);
  }
  // Gives -1 when chatCycle returned, so that another cycle could follow, and the exit level when
  // the door ended inside it. Events are taken once more after the return because the leaving may
  // be written after the last idle.
  int cycle() {
    const int level = run([&] {
      chatCycle(door);
      takeAnnsEvents();
    });
    return level;
  }
  std::string channels() const { return bytes("CHANNELS.CHT"); }
};

// Without directChatSoft the caller never sees the menu, and leaving the chat ends the door with
// level 0.
TEST(ChatCycle, AForcedCallerCreatesChatAWithItsSubjectAndEndsTheDoorOnLeaving) {
  Cycle f;
  f.door.session.directChat = 1;  // "/#A"
  f.then("", "\x1bL");
  EXPECT_EQ(f.cycle(), 0);
  EXPECT_TRUE(f.finished());
  EXPECT_FALSE(f.screen.contains("Use [A..C]"));
  // The chat is empty again; its subject and start time stay in the record.
  EXPECT_EQ(f.chatRecord(1)[0], '\x01');
  EXPECT_EQ(f.chatRecord(1).substr(3, 8), "21:14:09");
  // The record holds the open flag at 0, the start time at 3, the 40-character subject at 11 and
  // the members from 51 up to its end at 755. After the leaving those last 704 bytes must be
  // blank.
  EXPECT_EQ(f.chatRecord(1).substr(11, 40), padText("Forced into this Chat!", 40));
  EXPECT_EQ(f.chatRecord(1).substr(51), std::string(755 - 51, ' '));
  EXPECT_EQ(f.channels(), std::string("\x07\0\0\0", 4));
  EXPECT_TRUE(f.screen.contains("Gabbler V2.51 returning to Test BBS"));
}

// directChat has to be 0 afterwards, or the next cycle would send the caller straight back into
// chat B instead of showing the menu.
TEST(ChatCycle, APercentCallerGetsTheMenuAfterLeaving) {
  Cycle f;
  f.door.session.directChat = 2;  // "/%B"
  f.door.session.directChatSoft = true;
  f.then("", "\x1bL");
  EXPECT_EQ(f.cycle(), -1);  // the cycle returned: the next one shows the menu
  EXPECT_EQ(f.door.session.directChat, 0);
  EXPECT_EQ(f.annEvents, (std::vector<int>{1, 5}));
  EXPECT_FALSE(f.door.session.inChat);
  EXPECT_EQ(f.door.exchange.ownChannel, 0);
}

// ESC q leaves the chat just as ESC L does in the other tests.
TEST(ChatCycle, JoiningFromTheMenuAndLeavingStartsTheNextCycle) {
  Cycle f;
  f.then(menuPrompt, "B").then("[J] Join", "J").then("", "\x1bq");
  EXPECT_EQ(f.cycle(), -1);
  EXPECT_EQ(f.annEvents, (std::vector<int>{1, 5}));
  EXPECT_EQ(f.channels(), std::string("\x07\0\0\0", 4));
}

// The arrival code is 1 for ANSI and Avatar callers and 9 for ASCII callers. The sysop's level
// comes before the terminal mode: 64000 gives 12 in either mode.
TEST(ChatCycle, TheArrivalEventNamesTheCallersKind) {
  struct Case {
    int terminalMode;
    int32_t level;
    int arrival;
  } cases[] = {{1, 100, 1}, {2, 100, 1}, {0, 100, 9}, {1, 64000, 12}, {0, 64000, 12}};
  for (const Case& c : cases) {
    Cycle f(c.terminalMode);
    f.door.session.securityLevel = c.level;
    f.door.session.directChat = 2;
    f.door.session.directChatSoft = true;
    f.then("", "\x1bLN");  // a sysop is asked whether Ann returns to the BBS: no
    EXPECT_EQ(f.cycle(), -1);
    EXPECT_EQ(f.annEvents, (std::vector<int>{c.arrival, 5})) << c.terminalMode << " " << c.level;
  }
}

// The order matters: Ann hears of the sysop's arrival (12), is told to return to the BBS (17), and
// only then sees him leave (5).
TEST(ChatCycle, TheSysopReturnsTheOthersToTheBbs) {
  Cycle f;
  f.door.session.securityLevel = 64000;
  f.door.session.directChat = 2;
  f.door.session.directChatSoft = true;
  f.then("", "\x1bL").then("Do you want other chatter(s) to be returned to the BBS [y/N]?", "y");
  f.hangUpWhenDone = false;  // the leaving's broadcasts check the carrier
  EXPECT_EQ(f.cycle(), -1);
  EXPECT_EQ(f.annEvents, (std::vector<int>{12, 17, 5}));
}

// The log is named after the chat letter, and each entry starts with the caller's line number, 3.
// The pattern leaves only the seconds open. Ann gets just 1 and 5, so this kind of spying is not
// announced to her.
TEST(ChatCycle, TheSpyLogGetsTheArrivalAndTheLeaving) {
  Cycle f;
  f.door.session.spyMode = true;
  f.door.config.tempDir = f.dir.path() + "TEMP/";
  f.door.session.directChat = 2;
  f.door.session.directChatSoft = true;
  f.then("", "\x1bL");
  EXPECT_EQ(f.cycle(), -1);
  const std::string log = f.dir.read("CHAT_B.TXT");
  EXPECT_TRUE(std::regex_match(
      log, std::regex("3\\] John Smith joined the chat at  07-Mar-26 21:14:\\d\\d\r\n"
                      "3\\] \xFE User left Gabbler 07-Mar-26 21:14:\\d\\d\r\n")))
      << log;
  EXPECT_EQ(f.door.session.spyFileName, f.dir.path() + "TEMP/CHAT_OUT.TXT");
  EXPECT_TRUE(f.door.session.spyMode);  // the configuration's spy mode lasts
  EXPECT_EQ(f.annEvents, (std::vector<int>{1, 5}));
}

// Here event 16 follows the arrival, and leaving clears both spy flags. With spy mode from the
// configuration, as in the test above, the flag stays on and no 16 is sent.
TEST(ChatCycle, SpyingFromTheControlFileIsToldToTheOthersAndEndsWithTheChat) {
  Cycle f;
  f.door.session.spyMode = true;
  f.door.session.spyFromControlFile = true;
  f.door.session.directChat = 2;
  f.door.session.directChatSoft = true;
  f.then("", "\x1bL");
  f.hangUpWhenDone = false;  // the leaving's broadcasts check the carrier
  EXPECT_EQ(f.cycle(), -1);
  EXPECT_EQ(f.annEvents, (std::vector<int>{1, 16, 5}));
  EXPECT_FALSE(f.door.session.spyMode);
  EXPECT_FALSE(f.door.session.spyFromControlFile);
  // The record the caller left carried his spy state until he left.
  EXPECT_NE(f.dir.read("CHAT_B.TXT").find("joined the chat at"), std::string::npos);
}

// Event 15 takes the place of the usual 5. The clean-up must be as complete as after a normal
// leaving: channel freed, member slot blanked, and Ann's own entry unchanged.
TEST(ChatCycle, ALineDroppingInTheChatLeavesItWithReasonFifteen) {
  Cycle f;
  f.door.session.directChat = 2;
  f.door.session.directChatSoft = true;
  f.then("", "hello");  // then the line drops
  EXPECT_EQ(f.cycle(), 0);
  EXPECT_EQ(f.door.session.exitReason, ExitReason::carrierLost);
  EXPECT_EQ(f.annEvents, (std::vector<int>{1, 15}));
  EXPECT_EQ(f.channels(), std::string("\x07\0\0\0", 4));
  const std::string expected =
      chatHeader(1, 0, 0, "20:00:00", "Weather") + memberSlot("Ann", "", 1, 24, 7);
  EXPECT_EQ(f.chatRecord(2), expected + std::string(755 - expected.size(), ' '));
  // Bytes 2 and 3 are the pair of channel 2, the one the caller had.
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(2, 2), std::string("\xFF\0", 2));
  EXPECT_NE(f.log().find("Carrier was dropped by user"), std::string::npos);
}

TEST(ChatCycle, ASysopChatTakesAnEmptyPrivateChatAndEndsWithIt) {
  Cycle f;
  f.door.session.sysopChatStart = true;  // "/Y"
  // Starts as "?" so that a check that never ran cannot pass for the private flag 0.
  char openFlag = '?';
  f.check([&] { openFlag = f.chatRecord(1)[0]; }).then("", "\x1bL");
  EXPECT_EQ(f.cycle(), 0);
  EXPECT_EQ(openFlag, '\0');  // private while it ran
  EXPECT_EQ(f.chatRecord(1).substr(11, 40), padText("Requested chat with Sysop", 40));
  EXPECT_NE(f.recording.sent.find("Sysop activated Chat Mode"), std::string::npos);
  EXPECT_TRUE(f.door.session.localView);  // the chat is shown to the sysop
}

// The eight members are written after the join prompt appears and before the J is sent. The door
// must therefore look at the record again when the key arrives, not trust what it displayed. The
// refused caller gives his channel back, and Ann hears nothing of him.
TEST(ChatCycle, AChatThatFilledUpMeanwhileIsRefused) {
  Cycle f;
  f.then(menuPrompt, "B").then("[J] Join", "").check([&] {
    std::vector<std::string> slots;
    for (int i = 1; i <= 8; ++i) slots.push_back(memberSlot("U" + std::to_string(i), "", i, 24, 20 + i));
    f.putChat(2, chatHeader(1, 0, 0, "20:00:00", "Weather"), slots);
  });
  f.then("", "J").then("Press [ENTER] to continue", "\r");
  EXPECT_EQ(f.cycle(), -1);
  EXPECT_TRUE(f.screen.contains("Chat is full, not possible to join at the moment."));
  EXPECT_EQ(f.channels(), std::string("\x07\0\0\0", 4));
  EXPECT_TRUE(f.annEvents.empty());
}

// The typed text is longer than 40 characters: the surplus is dropped as it is typed, and the
// first letter is raised.
TEST(NewChatPrompts, TheCreatorTypesTheSubjectOnRowFive) {
  ScriptedSession f;
  f.door.exchange.currentChat = 1;
  std::vector<std::string> rows;
  f.then("Subject for your chat : ", "a subject longer than the forty characters allowed")
      .check([&] {
        for (int r = 1; r <= 5; ++r) rows.push_back(f.screen.rowTrimmed(r));
      })
      .then("", "\r");
  NewChat decided;
  EXPECT_EQ(f.run([&] { decided = decideNewChat(f.door); }), -1);
  EXPECT_EQ(decided.subject, "A subject longer than the forty characte");
  EXPECT_EQ(decided.openFlag, 1);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "You started a new Chat, please enter a subject for it.");
  EXPECT_EQ(rows[1], std::string(79, char(196)));
  EXPECT_EQ(rows[4], "Subject for your chat : " + decided.subject);
}

// The typed reason goes into the paging state, while the chat itself gets the fixed subject. The
// chat is open here (1), unlike the private one that sysopChatStart alone gave above.
TEST(NewChatPrompts, AReasonIsAskedForASysopChatPagedAtStart) {
  ScriptedSession f;
  f.door.exchange.currentChat = 1;
  f.door.session.sysopChatStart = f.door.session.pageAtStart = f.door.session.reasonAsked = true;
  f.then("Reason for Chat : ", "need help with my modem\r");
  NewChat decided;
  EXPECT_EQ(f.run([&] { decided = decideNewChat(f.door); }), -1);
  EXPECT_TRUE(f.screen.contains("Please enter why you want to Chat with the Sysop"));
  EXPECT_EQ(f.door.paging.pageReason, "Need help with my modem");
  EXPECT_EQ(decided.subject, "Requested chat with Sysop");
  EXPECT_EQ(decided.openFlag, 1);
}

// The two waiting keys must be thrown away, or the menu would take them as its first input. The
// greeting is 14 bytes: seven characters and seven backspaces that put the cursor back at its
// start.
TEST(RunSession, GreetsDiscardsTypedAheadKeysAndShowsTheMenu) {
  ScriptedSession f;
  f.recording.input = "zz";  // typed before the door was ready
  f.then(menuPrompt, "\x1b");
  EXPECT_EQ(f.run([&] { runSession(f.door); }), 0);
  EXPECT_EQ(f.recording.sent.substr(0, 14), "-#GBP#-\b\b\b\b\b\b\b");
  EXPECT_TRUE(f.finished());
}

// Letters count in either case, and ENTER or any other key keeps ASCII.
TEST(RunSession, AnAsciiCallerIsOfferedAvatarOrAnsi) {
  struct Case {
    std::string key;
    int mode;
  } cases[] = {{"v", 2}, {"A", 1}, {"\r", 0}, {"x", 0}};
  for (const Case& c : cases) {
    ScriptedSession f(0);
    std::vector<std::string> offer;
    f.then("[V] Avatar (recommended)  [A] Ansi  [ENTER] Continue in Ascii-mode", "").check([&] {
      for (int r = 1; r <= 6; ++r) offer.push_back(f.screen.rowTrimmed(r));
    });
    f.then("", c.key).then("Exit to BBS", "\x1b");
    EXPECT_EQ(f.run([&] { runSession(f.door); }), 0);
    EXPECT_EQ(f.door.session.terminalMode, TerminalMode(c.mode)) << c.key;
    // The choice must reach the terminal as well as the session, since each keeps its own mode.
    EXPECT_EQ(avatarMode(f.door.terminal), c.mode == 2);
    EXPECT_EQ(ansiMode(f.door.terminal), c.mode == 1);
    ASSERT_EQ(offer.size(), 6u);
    EXPECT_EQ(offer[0], "Your terminalmode is ascii. Gabbler cannot use split-screens,");
    EXPECT_EQ(offer[3], "chats, or turn Ansi or Avatar on and choose to use it now.");
  }
  // With the prompt switched off the session must go straight to the menu, so only ESC is
  // scripted.
  ScriptedSession quiet(0);
  quiet.door.session.asciiPromptOff = true;  // "/-"
  quiet.then("Exit to BBS", "\x1b");
  EXPECT_EQ(quiet.run([&] { runSession(quiet.door); }), 0);
  EXPECT_EQ(quiet.recording.sent.find("Your terminalmode is ascii"), std::string::npos);
}

// The file is read while the menu is showing, because it exists only during the session and the
// end removes it.
TEST(RunSession, TheCallersActivityIsWrittenForTheBbsAndRemovedAtTheEnd) {
  ScriptedSession f;
  f.door.config.bbsType = 1;
  f.door.config.userDoesText = "Chatting in Gabbler";
  f.door.session.userDoesFile = f.dir.path() + "USERDOES.3";
  std::string during;
  f.then("view Users", "").check([&] { during = f.dir.read("USERDOES.3"); }).then("", "\x1b");
  EXPECT_EQ(f.run([&] { runSession(f.door); }), 0);
  EXPECT_EQ(during, "Chatting in Gabbler\r\n");
  EXPECT_FALSE(f.dir.exists("USERDOES.3"));
}

// The caller sees the message, presses a key, and the door ends normally with level 0. The last
// check makes sure that the menu was never sent.
TEST(RunSession, ACallerTheControlFileShutsOutIsToldAndLeaves) {
  ScriptedSession f;
  f.door.session.notAllowed = true;
  f.then("Press any key", "x");
  EXPECT_EQ(f.run([&] { runSession(f.door); }), 0);
  EXPECT_TRUE(f.finished());
  EXPECT_NE(f.recording.sent.find("You are not allowed to enter Gabbler!\r\nPress any key\r\n"),
            std::string::npos);
  EXPECT_EQ(f.recording.sent.find("Use [A..C]"), std::string::npos);
}

}  // namespace
}  // namespace gabbler
