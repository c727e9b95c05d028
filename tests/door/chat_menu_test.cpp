// The chat menu, the "View Chats" pages and the details screen as the caller sees them,
// with every refusal; the direct and the sysop chats that skip the menu.
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "door/chat/chat_menu.hpp"
#include "platform/clock.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::chatHeader;
using test::memberSlot;
using test::ScriptedSession;

using test::menuPrompt;
// The ESC key as a one-character string, so it can be passed to then() like typed text.
const std::string escape = "\x1b";

// Three chats: A empty; B "Weather" with Mary (24 lines, line 7) and Bob Jones (50 lines,
// line 12); C private "Secret" with Carl (50 lines, line 9).
struct Menu : ScriptedSession {
  // Chat 1 gets no record of its own here, which makes it the empty chat A. Header values are open
  // flag, sysop request, spy flag, start time and subject; a member slot holds first name, last
  // name, channel, screen height and BBS line. Mode 2 is Avatar.
  explicit Menu(int terminalMode = 1) : ScriptedSession(terminalMode) {
    putChat(2, chatHeader(1, 0, 0, "20:00:00", "Weather"),
            {memberSlot("Mary", "", 1, 24, 7), memberSlot("Bob", "Jones", 2, 50, 12)});
    putChat(3, chatHeader(0, 0, 0, "21:00:00", "Secret"), {memberSlot("Carl", "", 3, 50, 9)});
    // Time checks count from the current tick, so a script does not begin with an old value.
    door.input.lastTimeCheck = clock.ticks();
  }
  // Runs the menu; gives the chat chosen, or -1 when the door ended.
  int menu() {
    // A level of -1 from run() means chatMenu returned by itself; another level means the door
    // ended inside it, and the chosen number is then dropped. A 0 from this method is therefore
    // chatMenu's own answer, not an ended door.
    int chosen = -1;
    const int level = run([&] { chosen = chatMenu(door); });
    return level == -1 ? chosen : -1;
  }
  // Screen rows count from 1 and the vector from 0, so index 6 in the tests is row 7. Trailing
  // blanks are cut, which is why the expected texts have none.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int r = 1; r <= screen.rows(); ++r) out.push_back(screen.rowTrimmed(r));
    return out;
  }
};

// Character 196 is the horizontal line of code page 437. The cast to char matters, because the
// plain number would not give the byte that the screen holds.
std::string separator() { return std::string(79, char(196)); }

// A member's line on a "View Chats" page.
std::string viewLine(const std::string& started, const std::string& first, const std::string& last,
                     int line, int height) {
  // The blanks after the name bring the BBS line to a fixed column: "Bob" and "Jones" are 3 + 5
  // characters, so 34 blanks follow. The two names together may have at most 42 characters, since
  // the unsigned subtraction would wrap around beyond that. An empty last name still leaves its
  // separating blank.
  return std::string(8, ' ') + started + "   " + first + " " + last +
         std::string(42 - first.size() - last.size(), ' ') + padRight(std::to_string(line), 7) +
         std::to_string(height);
}

TEST(ChatMenu, ListsEveryChatAsTheCallerSeesIt) {
  Menu f;
  std::vector<std::string> shown;
  // An empty key string waits for the text without typing anything. The rows are copied in the
  // check, while the menu is still up, because later output changes the screen before menu()
  // returns.
  f.then(menuPrompt, "").check([&] { shown = f.rows(); });
  f.menu();
  // Stops the test before the indexes below if the prompt never came and the vector stayed empty.
  ASSERT_GE(shown.size(), 8u);
  EXPECT_EQ(shown[0], "Chat Chatters  Max. Private  Started   Subject                    Gabbler V2.51");
  EXPECT_EQ(shown[1], separator());
  // Without members a chat shows 16 places, not private, and dashes for start and subject.
  EXPECT_EQ(shown[2], "[A]      0    16     No         -      -");
  EXPECT_EQ(shown[3], "[B]      2     8     No    20:00:00   Weather");  // a 24-line member: Max 8
  // The caller is no sysop, yet the list gives him the number of chatters and the subject of a
  // private chat; the names are what "View Chats" and the details hold back.
  EXPECT_EQ(shown[4], "[C]      1    16    Yes    21:00:00   Secret");
  EXPECT_EQ(shown[5], separator());
  EXPECT_EQ(shown[6], menuPrompt);
  EXPECT_EQ(shown[7], "");
}

TEST(ChatMenu, ColoursOfLettersAndSubjects) {
  Menu f(2);  // Avatar: the attributes arrive as they are
  f.then(menuPrompt, "").check([&] {
    f.feed();
    // Row 1 is the heading and row 2 the line, so chat A is on row 3 and B on row 4. Column 2 is
    // the letter between the brackets.
    EXPECT_EQ(f.screen.cell(3, 2).fg, 3);   // an empty chat's letter
    EXPECT_EQ(f.screen.cell(4, 2).fg, 9);   // a chat with members
    EXPECT_EQ(f.screen.cell(4, 1).fg, 15);  // the brackets
    // The blue field runs from column 38 to 78, one column before the subject text starts at 39.
    // Both edges and the first column after it are checked.
    EXPECT_EQ(f.screen.cell(4, 38).bg, 1);  // the subject column, white on blue
    EXPECT_EQ(f.screen.cell(4, 78).bg, 1);
    EXPECT_EQ(f.screen.cell(4, 79).bg, 0);
  });
  f.menu();
}

TEST(ChatMenu, FixedSubjectsSysopRequestsAndTheUsersKey) {
  Menu f;
  // Fixed subjects are indexed by chat number minus 1. A fixed subject is listed even for an empty
  // chat, whose start stays a dash.
  f.door.session.fixedSubject[0] = "Fixed for A";
  f.door.config.bbsType = 1;
  // The second header value marks a chat requested with the sysop; the list then shows a standard
  // text in place of the stored "Weather".
  f.putChat(2, chatHeader(1, 1, 0, "20:00:00", "Weather"), {memberSlot("Mary", "", 1, 24, 7)});
  std::vector<std::string> shown;
  // This waits for the part of the prompt that belongs to the users key, which BBS type 1 turns
  // on.
  f.then("view Users", "").check([&] { shown = f.rows(); });
  f.menu();
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ(shown[2], "[A]      0    16     No         -     Fixed for A");
  EXPECT_EQ(shown[3], "[B]      1     8     No    20:00:00   Requested chat with Sysop");
  EXPECT_EQ(shown[6],
            "Use [A..C] to chat, [V] View Chats, [U] view Users, [?] Help, [ESC] Exit to BBS");
}

TEST(ChatMenu, TwentyChatsFillTheScreenWithoutScrolling) {
  // Twenty chats make 24 rows: heading, line, 20 chats, line and prompt. One more line feed after
  // the prompt would push the heading off a 24-row screen.
  ScriptedSession f(1, 20, 4);
  f.door.input.lastTimeCheck = f.clock.ticks();
  // One entry for each of the 20 chats, so that the list can look up a subject for every letter.
  f.door.session.fixedSubject.assign(20, "");
  std::vector<std::string> shown;
  f.then("Use [A..T] to chat", "").check([&] {
    for (int r = 1; r <= 24; ++r) shown.push_back(f.screen.rowTrimmed(r));
  });
  f.run([&] { chatMenu(f.door); });
  ASSERT_EQ(shown.size(), 24u);
  EXPECT_EQ(shown[0].substr(0, 13), "Chat Chatters");
  // Index 21 is row 22, the twentieth chat after two heading rows, and T is the twentieth letter.
  EXPECT_EQ(shown[21].substr(0, 3), "[T]");
  EXPECT_EQ(shown[22], separator());
  EXPECT_EQ(shown[23], "Use [A..T] to chat, [V] View Chats, [?] Help, [ESC] Exit to BBS");
}

TEST(ChatMenu, EscapeOrMinusLeavesTheDoor) {
  // Both elements must be std::string, as a braced list in a range loop needs a single element
  // type. Each key gets a fresh session because the first one has ended the door.
  for (const std::string& key : {escape, std::string("-")}) {
    Menu f;
    f.then(menuPrompt, key);
    // Calls run() directly to see the exit level, which menu() would turn into -1.
    EXPECT_EQ(f.run([&] { chatMenu(f.door); }), 0);
    EXPECT_TRUE(f.finished());
    EXPECT_TRUE(f.screen.contains("Gabbler V2.51 returning to Test BBS"));
    EXPECT_FALSE(f.door.session.exitRequested);
  }
}

TEST(ChatMenu, OtherKeysAndLettersAfterTheLastChatAreIgnored) {
  Menu f;
  f.door.config.bbsType = 9;
  size_t from = 0;
  // The mark is taken when the check runs, after the prompt has arrived, so the menu's own output
  // is not counted below.
  f.then(menuPrompt, "").check([&] { from = f.mark(); });
  f.then("", "DUZ1!");  // D is after C; U needs Remote Access or SuperBBS
  // No byte at all may be sent for these keys, neither an echo nor a new menu.
  f.check([&] { EXPECT_EQ(f.sentSince(from), ""); });
  f.then("", "\r");  // ENTER shows the menu again
  f.check([&] { EXPECT_NE(f.sentSince(from).find(menuPrompt), std::string::npos); });
  f.menu();
  EXPECT_TRUE(f.finished());
}

TEST(ViewChats, OnePagePerChatNamesHiddenInAPrivateChat) {
  Menu f;
  std::vector<std::vector<std::string>> pages;
  // Runs once for each page. Waiting and typing are separate steps in the script so that a page is
  // copied before the key replaces it.
  auto page = [&] { pages.push_back(f.rows()); };
  f.then(menuPrompt, "V");
  f.then("Chat A  Started", "").check(page).then("", "\r");
  f.then("Chat B  Started", "").check(page).then("", "x");  // any key but ESC: next page
  f.then("Chat C  Started", "").check(page).then("", "\r");
  f.then(menuPrompt, "");
  f.menu();
  ASSERT_EQ(pages.size(), 3u);
  const std::string head = "  Started    Chatter                                 BBSline  Scrlength";
  EXPECT_EQ(pages[0][0], "Chat A" + head);
  EXPECT_EQ(pages[0][1], separator());
  EXPECT_EQ(pages[0][2], "Chat is Empty");
  EXPECT_EQ(pages[0][3], separator());
  // The last page has a different prompt, because no further chat follows it.
  EXPECT_EQ(pages[0][4], "[ENTER] for next chat, [ESC] to Return to Menu");
  EXPECT_EQ(pages[1][2], viewLine("20:00:00", "Mary", "", 7, 24));
  EXPECT_EQ(pages[1][3], viewLine("20:00:00", "Bob", "Jones", 12, 50));
  EXPECT_EQ(pages[2][2], "        21:00:00   Private chat, sorry.");
  EXPECT_EQ(pages[2][3], separator());
  EXPECT_EQ(pages[2][4], "[ENTER] for Menu");
}

TEST(ViewChats, TheSysopSeesWhoIsInAPrivateChatAndEscapeReturns) {
  Menu f;
  // This security level makes the caller a sysop for the door, so the private page shows Carl
  // where others get the refusal text.
  f.door.session.securityLevel = 64000;
  std::vector<std::string> privatePage;
  f.then(menuPrompt, "V").then("Chat A  Started", "\r").then("Chat B  Started", "\r");
  f.then("Chat C  Started", "").check([&] { privatePage = f.rows(); }).then("", "\r");
  // On the second round ESC on the first page leads straight to the menu, without pages B and C.
  f.then(menuPrompt, "V").then("Chat A  Started", escape);
  f.then(menuPrompt, "");
  f.menu();
  EXPECT_TRUE(f.finished());
  ASSERT_GE(privatePage.size(), 3u);
  EXPECT_EQ(privatePage[2], viewLine("21:00:00", "Carl", "", 9, 50));
}

TEST(ChatDetails, ShowTheChatAndReturnOnEscape) {
  Menu f;
  std::vector<std::string> details;
  // The small letter is accepted like the capital one used in the other tests.
  f.then(menuPrompt, "b").then("[J] Join", "").check([&] { details = f.rows(); });
  f.then("", escape).then(menuPrompt, "");
  EXPECT_EQ(f.menu(), -1);
  EXPECT_TRUE(f.finished());
  ASSERT_GE(details.size(), 11u);
  EXPECT_EQ(details[0], "Details for Chat B");
  EXPECT_EQ(details[1], separator());
  EXPECT_EQ(details[2], "Subject : Weather");
  EXPECT_EQ(details[3], "Started : 20:00:00");
  EXPECT_EQ(details[4], "MaxPart.: 8");
  EXPECT_EQ(details[5], "Private : No");
  EXPECT_EQ(details[6], separator());
  // Names fill 43 columns, so BBSLINE starts at column 44: "Mary " is 5 + 38, "Bob Jones" 9 + 34.
  EXPECT_EQ(details[7], "Mary " + std::string(38, ' ') + "BBSLINE = 7");
  EXPECT_EQ(details[8], "Bob Jones" + std::string(34, ' ') + "BBSLINE = 12");
  EXPECT_EQ(details[9], separator());
  EXPECT_EQ(details[10], "[J] Join     [ESC] Return to previous menu");
}

TEST(ChatDetails, JoiningAnOpenChat) {
  Menu f;
  f.then(menuPrompt, "B").then("[J] Join", "J");
  EXPECT_EQ(f.menu(), 2);
  // The chat is already the current one when chatMenu returns, not just chosen.
  EXPECT_EQ(f.door.exchange.currentChat, 2);
}

TEST(ChatDetails, AnEmptyChatIsJoinedWithoutDetails) {
  Menu f;
  // No J is scripted: the letter alone is enough when nobody is in the chat.
  f.then(menuPrompt, "A");
  EXPECT_EQ(f.menu(), 1);
  EXPECT_FALSE(f.screen.contains("Details for Chat"));
}

TEST(ChatDetails, ThePrivateStatusIsOverruledForTheSysop) {
  Menu f;
  f.door.session.securityLevel = 64000;
  std::vector<std::string> details;
  f.then(menuPrompt, "C").then("[J] Join", "").check([&] { details = f.rows(); });
  // Even the sysop is told about the private status and has to confirm with ENTER before he is in.
  f.then("", "J").then("Private status overruled, press [ENTER] to join.", "\r");
  EXPECT_EQ(f.menu(), 3);
  ASSERT_GE(details.size(), 8u);
  EXPECT_EQ(details[5], "Private : Yes");
  EXPECT_EQ(details[7], "Carl " + std::string(38, ' ') + "BBSLINE = 9");
}

TEST(ChatDetails, APrivateChatRefusesOthersAndHidesItsMembers) {
  Menu f;
  std::vector<std::string> details, refusal;
  f.then(menuPrompt, "C").then("[J] Join", "").check([&] { details = f.rows(); });
  f.then("", "J").then("Press [ENTER] to continue", "").check([&] { refusal = f.rows(); });
  f.then("", "\r").then(menuPrompt, "");
  EXPECT_EQ(f.menu(), -1);
  ASSERT_GE(details.size(), 8u);
  EXPECT_EQ(details[6], separator());
  // With the members left out, their closing line goes too, and the prompt moves up to directly
  // below the first block.
  EXPECT_EQ(details[7], "[J] Join     [ESC] Return to previous menu");
  ASSERT_GE(refusal.size(), 12u);
  EXPECT_EQ(refusal[9], "Chat is private, not possible to join.");
  EXPECT_EQ(refusal[10], "");
  EXPECT_EQ(refusal[11], "Press [ENTER] to continue");
}

TEST(ChatDetails, AStaleEntryAndAFullChatBothShowTheirTexts) {
  Menu f;
  std::vector<std::string> slots;
  for (int i = 1; i <= 8; ++i)
    slots.push_back(memberSlot("User" + std::to_string(i), "", i, 24, i == 5 ? 3 : 20 + i));
  f.putChat(2, chatHeader(1, 0, 0, "20:00:00", "Crowded"), slots);
  std::vector<std::string> refusal;
  f.then(menuPrompt, "B").then("[J] Join", "J");
  f.then("Press [ENTER] to continue", "").check([&] { refusal = f.rows(); });
  f.then("", "\r").then(menuPrompt, "");
  EXPECT_EQ(f.menu(), -1);
  ASSERT_GE(refusal.size(), 22u);
  // Seven rows of details, eight members and a line put the prompt at index 16. A blank row
  // follows, then both reasons, as the first does not hide the second.
  EXPECT_EQ(refusal[16], "[J] Join     [ESC] Return to previous menu");
  EXPECT_EQ(refusal[18], "Someone on your BBSLine? is already in it. Select another chat.");
  EXPECT_EQ(refusal[19], "Chat is full, not possible to join at the moment.");
  EXPECT_EQ(refusal[21], "Press [ENTER] to continue");
  EXPECT_NE(f.log().find("GBSETUP /R should be run when nobody is Chatting"), std::string::npos);
}

TEST(ChatMenu, AChatTheAccessFileRefuses) {
  Menu f;
  // The rule is for chat B. The refusal comes before the details, and a key brings back the menu.
  f.dir.write("GBACCESS.CTL", "B 1000\r\n");
  f.then(menuPrompt, "B").then("Sorry, your have no access to this chat", "x");
  f.then(menuPrompt, "");
  EXPECT_EQ(f.menu(), -1);
  EXPECT_TRUE(f.finished());
  EXPECT_FALSE(f.screen.contains("Details for Chat"));
}

// Looking at a spied chat does not start logging the caller's own chats.
TEST(ChatMenu, LookingAtASpiedChatLeavesSpyLoggingOff) {
  Menu f;
  // The third header value is the spy flag. A plain read of such a record with members turns both
  // session flags on, so the pages and the details must not leave them set.
  f.putChat(2, chatHeader(1, 0, 1, "20:00:00", "Weather"), {memberSlot("Mary", "", 1, 24, 7)});
  f.then(menuPrompt, "V").then("Chat A  Started", "\r").then("Chat B  Started", escape);
  f.then(menuPrompt, "B").then("[J] Join", escape).then(menuPrompt, "");
  f.menu();
  EXPECT_TRUE(f.finished());
  EXPECT_FALSE(f.door.session.spyMode);
  EXPECT_FALSE(f.door.session.spyFromControlFile);
}

TEST(DirectChat, AnEnterableChatSkipsTheMenu) {
  Menu f;
  f.door.session.directChat = 2;
  EXPECT_EQ(f.menu(), 2);
  EXPECT_FALSE(f.screen.contains("Use [A..C]"));
}

TEST(DirectChat, AFullChatGivesTheMenuForPercentAndEndsForHash) {
  for (bool soft : {true, false}) {
    Menu f;
    std::vector<std::string> slots;
    for (int i = 1; i <= 8; ++i) slots.push_back(memberSlot("U" + std::to_string(i), "", i, 24, 20 + i));
    f.putChat(2, chatHeader(1, 0, 0, "20:00:00", "Crowded"), slots);
    f.door.session.directChat = 2;
    f.door.session.directChatSoft = soft;
    if (soft) {
      f.then(menuPrompt, "A");
      EXPECT_EQ(f.menu(), 1);
      // The direct chat is cleared, so the menu's choice of A counts and chat 2 is not tried
      // again.
      EXPECT_EQ(f.door.session.directChat, 0);
    } else {
      f.then("Chat is full, not possible to join at the moment.", "").then("Press [ENTER] to continue", "\r");
      // Here 0 comes from chatMenu itself: no chat, with the door not ended inside it.
      EXPECT_EQ(f.menu(), 0);
      EXPECT_TRUE(f.finished());
    }
  }
}

TEST(DirectChat, RemoteAccessTakesTheNodeMessageAway) {
  Menu f;
  f.door.config.bbsType = 1;
  f.door.config.semaphoreDir = f.dir.path();
  // The number in the file name is the caller's own line, 3. Entering the chat removes the file.
  f.dir.write("NODE3.RA", "You were put into a chat");
  f.door.session.directChat = 1;
  EXPECT_EQ(f.menu(), 1);
  EXPECT_FALSE(f.dir.exists("NODE3.RA"));
  EXPECT_FALSE(f.door.session.ownNodeFileStuck);
}

TEST(SysopChat, TakesAnEmptyChatOrExplainsAndShowsTheMenu) {
  Menu f;
  f.door.session.sysopChatStart = true;
  // Chats 2 and 3 have members, so the empty chat 1 is taken without showing the menu.
  EXPECT_EQ(f.menu(), 1);
  EXPECT_FALSE(f.screen.contains("Use [A..C]"));

  Menu g;
  g.door.session.sysopChatStart = true;
  // With chat 1 filled as well, no empty chat is left.
  g.putChat(1, chatHeader(1, 0, 0, "19:00:00", "Busy"), {memberSlot("Ann", "", 4, 24, 8)});
  // The text is longer than a row: the caller's terminal wraps it.
  g.then("No empty chat for sysopchat available, please join one and page the sysop using", "x");
  g.then(menuPrompt, "");
  EXPECT_EQ(g.menu(), -1);
  EXPECT_TRUE(g.finished());
  // The request is dropped after the explanation, so the menu works normally from then on.
  EXPECT_FALSE(g.door.session.sysopChatStart);
}

}  // namespace
}  // namespace gabbler
