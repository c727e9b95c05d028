// Real door processes on pseudo terminals, each a remote caller on its own line, meeting
// on one exchange directory made by "gbsetup /R": the chat menu, the "View Chats" pages
// and the details screen as the callers see them, joining and leaving, the refusals, a
// forced chat, leaving the door with ESC, and a line dropping in the menu and in a chat.
#include <gtest/gtest.h>

#include <fstream>

#include <regex>

#include "common/bytes.hpp"
#include "tests/support/door_processes.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::allChannelsFree;
using test::channels;
using test::chatHeader;
using test::chatRecord;
using test::createChat;
using test::dial;
using test::eventually;
using test::installChats;
using test::memberSlot;
using test::membersIn;
using test::shows;
using test::TempDir;

constexpr int waitMs = test::processWaitMs;
const std::string& menuPrompt = test::chatMenuPrompt;
const std::string escape = "\x1b";

// Rows count from 1, so 0 can stand for text that is not on the screen. A caller has to rule out 0
// before using the row to look at its neighbours.
int row(const Caller& c, const std::string& text) {
  const auto at = c.screen().find(text);
  return at ? at->row : 0;
}

TEST(SessionProcess, MenuViewPagesDetailsJoiningAndLeaving) {
  TempDir home;
  installChats(home);
  auto ann = dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(createChat(*ann, home, 'A', "Weather talk"));
  EXPECT_EQ(channels(home).substr(0, 1), "\x02");

  // Bob has a 50-line screen and an Avatar terminal; Ann's 24 lines make chat A "Max 8".
  auto bob = dial(home, 3, "Bob", "Jones", 100, 2, 50);
  ASSERT_TRUE(bob);
  ASSERT_TRUE(shows(*bob, menuPrompt));
  const std::string started = chatRecord(home, 1).substr(3, 8);
  EXPECT_EQ(bob->screen().rowTrimmed(3), "[A]      1     8     No    " + started + "   Weather talk");
  EXPECT_EQ(bob->screen().rowTrimmed(4), "[B]      0    16     No         -      -");
  EXPECT_EQ(bob->screen().rowTrimmed(5), "[C]      0    16     No         -      -");
  EXPECT_EQ(bob->screen().cell(3, 2).fg, 9);

  bob->type("V");
  ASSERT_TRUE(shows(*bob, "Chat A  Started    Chatter"));
  ASSERT_TRUE(shows(*bob, "[ENTER] for next chat, [ESC] to Return to Menu"));
  // The name fills 43 columns: "ANN LEE" takes 7 and 36 blanks follow. Then come her BBS line, 2,
  // and her 24 screen lines.
  EXPECT_EQ(bob->screen().rowTrimmed(3),
            "        " + started + "   ANN LEE" + std::string(36, ' ') + "2      24");
  bob->type("\r");
  ASSERT_TRUE(shows(*bob, "Chat B  Started"));
  ASSERT_TRUE(shows(*bob, "Chat is Empty"));
  bob->type(escape);
  ASSERT_TRUE(shows(*bob, menuPrompt));

  bob->type("a");
  ASSERT_TRUE(shows(*bob, "[J] Join     [ESC] Return to previous menu"));
  EXPECT_EQ(bob->screen().rowTrimmed(1), "Details for Chat A");
  EXPECT_EQ(bob->screen().rowTrimmed(3), "Subject : Weather talk");
  EXPECT_EQ(bob->screen().rowTrimmed(4), "Started : " + started);
  EXPECT_EQ(bob->screen().rowTrimmed(5), "MaxPart.: 8");
  EXPECT_EQ(bob->screen().rowTrimmed(6), "Private : No");
  EXPECT_EQ(bob->screen().rowTrimmed(8), "ANN LEE" + std::string(36, ' ') + "BBSLINE = 2");
  bob->type("J");
  ASSERT_TRUE(eventually([&] { return membersIn(home, 1) == 2; }));
  EXPECT_EQ(channels(home).substr(0, 2), "\x02\x03");
  EXPECT_EQ(chatRecord(home, 1).substr(95, 44), memberSlot("BOB", "JONES", 2, 50, 3));

  // Each leaves with ESC L and is back at the menu; ESC there leaves the door.
  bob->type(escape + "L");
  ASSERT_TRUE(eventually([&] { return membersIn(home, 1) == 1; }));
  ASSERT_TRUE(shows(*bob, menuPrompt));
  ann->type(escape + "l");
  ASSERT_TRUE(eventually([&] { return membersIn(home, 1) == 0; }));
  ASSERT_TRUE(shows(*ann, menuPrompt));
  // Both doors still run here, at their menus: a channel is given back on leaving the chat, not
  // just when the door ends.
  EXPECT_TRUE(allChannelsFree(home));
  ann->type(escape);
  bob->type(escape);
  EXPECT_EQ(ann->waitExit(waitMs), 0);
  EXPECT_EQ(bob->waitExit(waitMs), 0);
  EXPECT_TRUE(ann->screen().contains("Gabbler V2.51 returning to Test BBS"));
  const std::string log = home.read("GB2.LOG");
  EXPECT_NE(log.find("ANN LEE entered Gabbler"), std::string::npos);
  EXPECT_NE(log.find("User left Gabbler"), std::string::npos);
}

TEST(SessionProcess, APrivateChatRefusesACallerAndIsOverruledForTheSysop) {
  TempDir home;
  installChats(home);
  auto ann = dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(createChat(*ann, home, 'B', "Secrets"));
  ann->type(escape + "AT");
  // Byte 0 of the record is 1 for an open chat and 0 for a private one. Waiting for it here makes
  // sure that Carl, who dials in later, meets the private state.
  ASSERT_TRUE(eventually([&] { return chatRecord(home, 2)[0] == '\0'; }));
  ASSERT_TRUE(shows(*ann, "Turned Private ON"));

  auto carl = dial(home, 4, "Carl", "Low");
  ASSERT_TRUE(carl);
  ASSERT_TRUE(shows(*carl, menuPrompt));
  EXPECT_NE(carl->screen().rowTrimmed(4).find("Yes"), std::string::npos);
  carl->type("B");
  ASSERT_TRUE(shows(*carl, "[J] Join"));
  EXPECT_EQ(carl->screen().rowTrimmed(6), "Private : Yes");
  EXPECT_FALSE(carl->screen().contains("BBSLINE"));  // members hidden
  carl->type("J");
  ASSERT_TRUE(shows(*carl, "Chat is private, not possible to join."));
  ASSERT_TRUE(shows(*carl, "Press [ENTER] to continue"));
  carl->type("\r");
  ASSERT_TRUE(shows(*carl, menuPrompt));

  // The fifth argument is the caller's security level. With 64000 the door treats him as a sysop:
  // he is shown the member that Carl was not, and his J brings a notice in place of the refusal.
  auto sysop = dial(home, 5, "The", "Sysop", 64000);
  ASSERT_TRUE(sysop);
  ASSERT_TRUE(shows(*sysop, menuPrompt));
  sysop->type("B");
  ASSERT_TRUE(shows(*sysop, "BBSLINE = 2"));
  sysop->type("J");
  ASSERT_TRUE(shows(*sysop, "Private status overruled, press [ENTER] to join."));
  sysop->type("\r");
  ASSERT_TRUE(eventually([&] { return membersIn(home, 2) == 2; }));

  // The sysop leaves; asked about the others he keeps them.
  sysop->type(escape + "L");
  ASSERT_TRUE(shows(*sysop, "Do you want other chatter(s) to be returned to the BBS [y/N]?"));
  sysop->type("n");
  ASSERT_TRUE(eventually([&] { return membersIn(home, 2) == 1; }));
  ASSERT_TRUE(shows(*sysop, menuPrompt));
  // The lines all drop before the first wait, so the three doors close down side by side. Ann is
  // still in chat B, and the last two checks show that her slot and channel are cleared as well.
  for (Caller* c : {ann.get(), carl.get(), sysop.get()}) c->hangUp();
  for (Caller* c : {ann.get(), carl.get(), sysop.get()}) EXPECT_EQ(c->waitExit(waitMs), 0);
  EXPECT_TRUE(allChannelsFree(home));
  EXPECT_EQ(membersIn(home, 2), 0);
}

TEST(SessionProcess, AStaleEntryAndAFullChatAreBothNamed) {
  TempDir home;
  installChats(home);
  std::string chats = home.read("CHATS.CHT");
  std::string record = chatHeader(1, 0, 0, "20:00:00", "Crowded");
  for (int i = 1; i <= 8; ++i) record += memberSlot("USER" + std::to_string(i), "", i, 24, i == 4 ? 2 : 20 + i);
  chats.replace(0, record.size(), record);
  home.write("CHATS.CHT", chats);

  auto c = dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(c);
  ASSERT_TRUE(shows(*c, menuPrompt));
  EXPECT_EQ(c->screen().rowTrimmed(3), "[A]      8     8     No    20:00:00   Crowded");
  c->type("A");
  ASSERT_TRUE(shows(*c, "[J] Join"));
  c->type("J");
  ASSERT_TRUE(shows(*c, "Press [ENTER] to continue"));
  // Finding the first message's row lets the second be checked as the row right below it: both
  // reasons are given, not just the first one met.
  const int stale = row(*c, "Someone on your BBSLine? is already in it. Select another chat.");
  ASSERT_GT(stale, 0) << c->screen().dump();
  EXPECT_EQ(c->screen().rowTrimmed(stale + 1), "Chat is full, not possible to join at the moment.");
  c->type("\r");
  ASSERT_TRUE(shows(*c, menuPrompt));
  c->type(escape);
  EXPECT_EQ(c->waitExit(waitMs), 0);
  // A refused join leaves the record as it was, stale slot included; the log names the command to
  // run.
  EXPECT_EQ(chatRecord(home, 1).substr(0, record.size()), record);
  EXPECT_TRUE(allChannelsFree(home));
  EXPECT_NE(home.read("GB2.LOG").find("GBSETUP /R should be run when nobody is Chatting"),
            std::string::npos);
}

TEST(SessionProcess, AForcedCallerCreatesChatAAndLeavesTheDoorWithIt) {
  TempDir home;
  installChats(home);
  // "/#A" sends the caller straight into chat A. As it is empty, his door creates it, with a fixed
  // subject in bytes 11 to 50 of the record.
  auto c = dial(home, 6, "Dan", "Forced", 100, 1, 24, "/#A");
  ASSERT_TRUE(c);
  // The subject is written after the member: wait for both.
  ASSERT_TRUE(eventually([&] {
    return membersIn(home, 1) == 1 &&
           chatRecord(home, 1).substr(11, 40) == padText("Forced into this Chat!", 40);
  }));
  EXPECT_EQ(chatRecord(home, 1)[0], '\x01');
  // Leaving a forced chat ends the door, where a caller who joined from the menu is returned to
  // it.
  c->type(escape + "L");
  EXPECT_EQ(c->waitExit(waitMs), 0);
  EXPECT_FALSE(c->screen().contains(menuPrompt));
  EXPECT_EQ(membersIn(home, 1), 0);
  EXPECT_TRUE(allChannelsFree(home));
}

TEST(SessionProcess, ALineDroppingInTheMenuEndsTheDoor) {
  TempDir home;
  installChats(home);
  auto c = dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(c);
  ASSERT_TRUE(shows(*c, menuPrompt));
  c->hangUp();
  EXPECT_EQ(c->waitExit(waitMs), 0);
  EXPECT_NE(home.read("GB2.LOG").find("Carrier was dropped by user"), std::string::npos);
  EXPECT_TRUE(allChannelsFree(home));
}

// Mary's door is played by the test: she sits in chat A and takes the events sent to her.
TEST(SessionProcess, ALineDroppingInAChatLeavesItAndTellsTheOthers) {
  TempDir home;
  installChats(home);
  std::string chats = home.read("CHATS.CHT");
  const std::string record = chatHeader(1, 0, 0, "20:00:00", "Weather") + memberSlot("MARY", "", 1, 24, 7);
  chats.replace(0, record.size(), record);
  home.write("CHATS.CHT", chats);
  std::string channelBytes = channels(home);
  channelBytes[0] = 7;
  home.write("CHANNELS.CHT", channelBytes);
  test::LiveChannels maryRuns{home.path()};
  ASSERT_TRUE(maryRuns.hold(1));
  std::string notify = home.read("NOTIFY.CHT");
  // Each channel owns two bytes in NOTIFY.CHT: the event's code and the channel it comes from.
  // Both are zero when nothing is waiting for Mary.
  notify[0] = notify[1] = 0;
  home.write("NOTIFY.CHT", notify);
  // Polls until the expected pair is in Mary's bytes, then zeroes it to mark it taken. Another
  // event is left where it is, so a wait that never meets its own event runs out and fails the
  // test.
  auto maryReceives = [&](const std::string& event) {
    return eventually([&] {
      const std::string now = home.read("NOTIFY.CHT").substr(0, 2);
      if (now != event) return false;
      // Only Mary's two bytes, in place: rewriting the whole file could undo what Ann's
      // door writes into her own record at the same moment.
      std::fstream file(home / "NOTIFY.CHT", std::ios::in | std::ios::out | std::ios::binary);
      file.write("\0\0", 2);
      return true;
    });
  };

  auto c = dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(c);
  ASSERT_TRUE(shows(*c, menuPrompt));
  c->type("A");
  ASSERT_TRUE(shows(*c, "[J] Join"));
  c->type("J");
  ASSERT_TRUE(maryReceives(std::string("\x01\x02", 2)));  // Ann arrived on channel 2
  EXPECT_EQ(membersIn(home, 1), 2);
  c->type("hello");
  c->hangUp();
  ASSERT_TRUE(maryReceives(std::string("\x0F\x02", 2)));  // she hung up
  EXPECT_EQ(c->waitExit(waitMs), 0);
  EXPECT_EQ(channels(home), std::string("\x07") + std::string(7, '\0'));
  // Ann's 44-byte slot is blank again: after the 95 bytes of header and Mary's slot, the other 755
  // - 95 = 660 are spaces.
  EXPECT_EQ(chatRecord(home, 1), record + std::string(755 - record.size(), ' '));
  // Channel 2's pair is at offset 2 * (2 - 1) = 2. Once Ann's door has gone it reads FF 00, not
  // the 00 00 of a channel in use with no event waiting.
  EXPECT_EQ(home.read("NOTIFY.CHT").substr(2, 2), std::string("\xFF\0", 2));
  EXPECT_NE(home.read("GB2.LOG").find("Carrier was dropped by user"), std::string::npos);
}

}  // namespace
}  // namespace gabbler
