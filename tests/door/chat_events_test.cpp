// Chat events as the members see them: arrivals and departures rebuilding the windows,
// the status messages of every event code, subject and privacy changes.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "common/bytes.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/chat/event_reactions.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/window_rebuild.hpp"
#include "door/screen/windows.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using test::ChatMember;
using test::ChatRoom;
namespace terminal = test::terminal;

// The status message in a member's own title line (from column 2, up to the separators).
std::string statusOf(ChatMember& m) {
  const std::string row = m.view().rowText(m.door.windows.ownFirstRow - 1);
  const size_t end = row.find('\xC4', 1);
  return row.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

bool localLineShown(const ChatMember& m, const std::string& text) {
  for (const std::string& line : m.console.lines)
    if (line == "\xFE " + text) return true;
  return false;
}

struct EventCase {
  const char* name;
  int code;
  std::string status;  // shown in the own title; empty: the title keeps the own name
  bool layoutChanged, exitRequested;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventReaction : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventReaction, ShowsItsMessageAndSetsItsFlags) {
  const EventCase& c = GetParam();
  test::AnnAndBob in;
  ChatMember& bob = in.bob;
  reactToEvent(bob.door, uint8_t(c.code), uint8_t(in.ann.door.exchange.ownChannel));
  EXPECT_EQ(statusOf(bob), c.status.empty() ? "Bob Brown" : c.status);
  EXPECT_EQ(bob.door.windows.layoutChanged, c.layoutChanged);
  EXPECT_EQ(bob.door.session.exitRequested, c.exitRequested);
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventReaction,
    ::testing::Values(
        EventCase{"Arrived", 1, "", true, false},
        EventCase{"Left", 5, "", true, false},
        EventCase{"ForcedOut", 6, "Ann Archer forced you to leave", false, true},
        EventCase{"Paging", 7, "Ann Archer is paging the Sysop", false, false},
        EventCase{"Eight", 8, "", false, false},
        EventCase{"AsciiArrived", 9, "", true, false},
        EventCase{"Shelled", 10, "Ann Archer shelled to DOS", false, false},
        EventCase{"BackFromShell", 11, "Ann Archer returned from his shell to DOS", false, false},
        EventCase{"SysopArrived", 12, "", true, false},
        EventCase{"Inactive", 13, "Ann Archer was disconnected for inactivity", true, false},
        EventCase{"OutOfTime", 14, "Ann Archer is out of time", true, false},
        EventCase{"HungUp", 15, "Ann Archer has hung up", true, false},
        EventCase{"ChatClosed", 17, "Ann Archer closed the chat", false, true},
        EventCase{"Unknown", 200, "", false, false}),
    [](const auto& info) { return info.param.name; });

TEST(EventSender, IsTheSysopOnChannel0AndUnknownOffTheTable) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  reactToEvent(ann.door, event::pagingSysop, 0);
  EXPECT_EQ(statusOf(ann), "the Sysop is paging the Sysop");
  reactToEvent(ann.door, event::shelled, 9);
  EXPECT_EQ(statusOf(ann), "Unknown shelled to DOS");
}

TEST(EventSysopArrived, AnswersAWaitingPage) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  ann.door.paging.userPaged = true;
  reactToEvent(ann.door, event::sysopArrived, 2);
  EXPECT_FALSE(ann.door.paging.userPaged);
}

TEST(EventSpyOn, LogsThisCallerForTheRestOfTheChat) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  reactToEvent(ann.door, event::spyOn, 2);
  EXPECT_TRUE(ann.door.session.spyMode);
  EXPECT_TRUE(ann.door.session.spyFromControlFile);
}

struct ThreeCallers : ::testing::Test, test::AnnAndBob {
  ThreeCallers() : AnnAndBob(terminal::ansi, terminal::avatar) {}
};

TEST_F(ThreeCallers, AJoinerGetsAWindowAndTheOthersKeepTheirLastRows) {
  ann.type("one\rtwo\rthree");
  bob.type("yes\r");
  room.deliver();
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  // Bob's screen: Ann (rows 1-8), Cid (9-16), Bob (17-24).
  EXPECT_EQ(bob.door.windows.windowLines, 8);
  EXPECT_EQ(bob.view().rowTrimmed(2), "two");
  EXPECT_EQ(bob.view().rowTrimmed(3), "three_");
  EXPECT_EQ(bob.view().rowTrimmed(9).substr(1, 8), "Cid Cole");
  EXPECT_EQ(bob.view().rowTrimmed(10), "_");
  EXPECT_EQ(bob.view().rowTrimmed(18), "yes");
  EXPECT_EQ(bob.view().cursor(), (caller::Position{19, 1}));  // he had ended his line
  EXPECT_TRUE(localLineShown(bob, "Cid Cole joined"));
  // Ann's own window: typing goes on after "three".
  EXPECT_EQ(ann.view().rowTrimmed(18), "two");
  EXPECT_EQ(ann.view().rowTrimmed(19), "three");
  EXPECT_EQ(ann.view().cursor(), (caller::Position{19, 6}));
  ann.type(" four");
  room.deliver();
  // The joiner read Ann's record from its start.
  EXPECT_EQ(cid.view().rowTrimmed(4), "three four_");
  EXPECT_EQ(bob.view().rowTrimmed(3), "three four_");
  EXPECT_EQ(bob.window(1).readPosition, 18);
}

TEST_F(ThreeCallers, TheSysopTypingInTheOwnWindowKeepsHisColourOverARebuild) {
  ann.door.input.sysopTyping = true;
  ann.door.chat.members[1].windowColour = 15;
  room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  EXPECT_EQ(ann.window(ann.own()).windowColour, 15);
  EXPECT_EQ(bob.window(bob.own()).windowColour, 3);
}

TEST_F(ThreeCallers, ALeavingMemberIsAnnouncedOnceAndTheWindowsGrowBack) {
  room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  room.leave(2);
  EXPECT_EQ(statusOf(ann), "Cid Cole has just left");
  EXPECT_EQ(statusOf(bob), "Cid Cole has just left");
  EXPECT_EQ(ann.door.windows.windowLines, 12);
  EXPECT_TRUE(localLineShown(ann, "Cid Cole left this chat"));
  redrawScreen(ann.door);
  EXPECT_EQ(statusOf(ann), "Ann Archer");
}

// Cid leaves and is back (same line, same channel) before Bob rebuilds his windows, with
// more text in his new record than Bob had read of the old one: Bob shows the new record
// from its start, after nothing of the old one.
TEST_F(ThreeCallers, AMemberWhoLeftAndCameBackBeforeTheRebuildIsReadAfresh) {
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  cid.type("before ");
  room.deliver();
  const int channel = cid.door.exchange.ownChannel;
  departChat(cid.door);
  room.clock.advanceTicks(23);
  pollEvents(bob.door);  // Bob takes "left" but is busy (a prompt, say): no rebuild yet
  ASSERT_TRUE(bob.door.windows.layoutChanged);
  cid.door.session.directChat = 1;
  ASSERT_EQ(enterChat(cid.door), EnterResult::entered);
  ASSERT_EQ(cid.door.exchange.ownChannel, channel);
  resetOwnText(cid.door);
  layoutWindows(cid.door);
  broadcastEvent(cid.door, event::arrived);
  cid.door.session.inChat = true;
  redrawScreen(cid.door);
  cid.type("after all");
  flushTypedText(cid.door);
  rebuildWindows(bob.door);
  for (int poll = 0; poll < 60; ++poll) test::ChatRoom::pollOnce(bob);
  // Bob's screen: Ann (rows 1-8), Cid (9-16), Bob (17-24).
  EXPECT_EQ(bob.view().rowTrimmed(9).substr(1, 8), "Cid Cole");
  EXPECT_EQ(bob.view().rowTrimmed(10), "after all_");
  EXPECT_EQ(bob.window(2).readPosition, 9);
}

// The same, with Bob's "left" event lost, and Cid back on another channel (Dan took his
// old one): a member on another channel than before is a new arrival all the same.
TEST_F(ThreeCallers, AMemberBackOnAnotherChannelIsReadAfreshEvenWithoutHisLeaving) {
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  cid.type("before ");
  room.deliver();
  const int oldChannel = cid.door.exchange.ownChannel;
  departChat(cid.door);
  std::string notify = room.dir.read("NOTIFY.CHT");
  notify.replace(size_t(bob.door.exchange.ownChannel - 1) * 2, 2, std::string(2, '\0'));
  room.dir.write("NOTIFY.CHT", notify);  // Bob never hears of it
  ChatMember& dan = room.join("Dan", "Dunn", 4, terminal::ansi);
  ASSERT_EQ(dan.door.exchange.ownChannel, oldChannel);
  cid.door.session.directChat = 1;
  ASSERT_EQ(enterChat(cid.door), EnterResult::entered);
  ASSERT_NE(cid.door.exchange.ownChannel, oldChannel);
  resetOwnText(cid.door);
  layoutWindows(cid.door);
  cid.door.session.inChat = true;
  cid.type("after all");
  flushTypedText(cid.door);
  room.clock.advanceTicks(23);
  pollEvents(bob.door);  // Dan's arrival
  rebuildWindows(bob.door);
  for (int poll = 0; poll < 60; ++poll) test::ChatRoom::pollOnce(bob);
  const auto title = bob.view().find("Cid Cole");
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(bob.view().rowTrimmed(title->row + 1), "after all_");
}

TEST_F(ThreeCallers, AHangUpIsShownAsSuchAfterTheRebuild) {
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  cid.door.session.exitReason = ExitReason::carrierLost;
  room.leave(2);
  EXPECT_EQ(statusOf(ann), "Cid Cole has hung up");
  EXPECT_EQ(statusOf(bob), "Cid Cole has hung up");
  EXPECT_TRUE(localLineShown(ann, "Cid Cole has hung up"));
}

// Every line drops at once: each door tells the others it leaves while their records
// still hold events nobody will read. Nobody waits for a member who has left the record
// already, and a record left full by one who is leaving frees up with his departure.
TEST_F(ThreeCallers, MembersLeavingAtTheSameTimeDoNotWaitForEachOther) {
  // Each holds an unread page of the other.
  const std::string bothPaged{char(event::pagingSysop), char(bob.door.exchange.ownChannel),
                              char(event::pagingSysop), char(ann.door.exchange.ownChannel)};
  std::string notify = room.dir.read("NOTIFY.CHT");
  notify.replace(0, 4, bothPaged);
  room.dir.write("NOTIFY.CHT", notify);
  ann.door.session.exitReason = bob.door.session.exitReason = ExitReason::carrierLost;

  // While Ann's door waits in her own departure, a third member's event lands in her
  // record if it is empty, as any broadcast does, and Bob's line drops.
  int32_t bobTicks = -1;
  ann.idle.hook = [&] {
    if (bobTicks >= 0 || bob.door.exchange.ownChannel == 0) return;
    std::string records = room.dir.read("NOTIFY.CHT");
    if (records[0] == 0) records.replace(0, 2, std::string{char(event::pagingSysop), 3});
    room.dir.write("NOTIFY.CHT", records);
    const int32_t start = room.clock.ticks();
    departChat(bob.door);
    bobTicks = room.clock.ticks() - start;
  };
  const int32_t start = room.clock.ticks();
  departChat(ann.door);
  const int32_t annTicks = room.clock.ticks() - start;
  EXPECT_EQ(bobTicks, 0);
  EXPECT_LE(annTicks, 2 * 36);  // one retry: she found Bob's record full once
  EXPECT_EQ(room.dir.read("NOTIFY.CHT").substr(0, 4), std::string("\xFF\0\xFF\0", 4));
  EXPECT_EQ(room.dir.read("CHANNELS.CHT").substr(0, 2), std::string(2, '\0'));
}

TEST_F(ThreeCallers, AnAsciiJoinerIsAnnouncedOnce) {
  room.join("Dan", "Dole", 4, terminal::ascii);
  room.settle();
  const std::string note = "New chatter has ASCII, please type one at a time from now on!";
  EXPECT_EQ(statusOf(ann), note);
  EXPECT_EQ(statusOf(bob), note);
  ann.door.windows.layoutChanged = true;
  rebuildWindows(ann.door);
  EXPECT_EQ(statusOf(ann), "Ann Archer");
}

TEST_F(ThreeCallers, ANewSubjectIsShownToEveryOtherMember) {
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  // Ann changes the subject in the chat record and tells the others.
  std::string chats = room.dir.read("CHATS.CHT");
  chats.replace(11, 40, padText("Gardening", 40));
  room.dir.write("CHATS.CHT", chats);
  broadcastEvent(ann.door, event::subjectChanged);
  room.settle();
  EXPECT_EQ(statusOf(bob), "Subject changed to Gardening");
  EXPECT_EQ(statusOf(cid), "Subject changed to Gardening");
  EXPECT_EQ(bob.door.chat.subject, "Gardening");
  EXPECT_EQ(statusOf(ann), "Ann Archer");
}

TEST_F(ThreeCallers, APrivacyToggleFlipsEveryOthersState) {
  ASSERT_EQ(bob.door.chat.openFlag, 1);
  broadcastEvent(ann.door, event::privateToggled);
  room.settle();
  EXPECT_EQ(bob.door.chat.openFlag, 0);
  EXPECT_EQ(statusOf(bob), "Ann Archer turned Private ON");
  broadcastEvent(ann.door, event::privateToggled);
  room.settle();
  EXPECT_EQ(bob.door.chat.openFlag, 1);
  EXPECT_EQ(statusOf(bob), "Ann Archer turned Private OFF");
}

TEST_F(ThreeCallers, AChatAtItsSmallestScreensLimitSaysItIsFull) {
  room.join("Cid", "Cole", 3, terminal::ansi, 9);  // 9 lines: at most 3 windows
  room.settle();
  EXPECT_EQ(statusOf(ann), "Chat is full, someone's screen can't display more");
}

}  // namespace
}  // namespace gabbler
