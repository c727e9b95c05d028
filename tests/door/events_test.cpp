// Broadcasting events into the other members' NotifyRecords and polling the own one.
#include "door/exchange/events.hpp"

#include <gtest/gtest.h>

#include "door/chat/chat_entry.hpp"
#include "door/exchange/notify_records.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using test::ExchangeFixture;

// The caller (line 3) in chat 1 on channel 4 with members on channels 1 to 3.
struct InChat : ExchangeFixture {
  InChat() {
    putChat(1, test::chatHeader(1, 0, 0, "", ""),
            {test::memberSlot("Ann", "", 1, 24, 7), test::memberSlot("Bob", "", 2, 24, 8),
             test::memberSlot("Cid", "", 3, 24, 9)});
    dir.write("CHANNELS.CHT", std::string("\x07\x08\x09\0", 4));
    for (int c = 1; c <= 3; ++c) others.hold(c);
    door.exchange.currentChat = 1;
    EXPECT_EQ(enterChat(door), EnterResult::entered);
    EXPECT_EQ(door.exchange.ownChannel, 4);
    scripted.opens.clear();
  }
  void setNotify(const std::string& eightBytes) { dir.write("NOTIFY.CHT", eightBytes); }
  std::string notify() { return bytes("NOTIFY.CHT"); }
  int lockOpens() {
    int n = 0;
    for (const auto& o : scripted.opens) n += o.name == "LOCKS.CHT";
    return n;
  }
};

TEST(Broadcast, WritesEmptyRecordsAndPassesOverThoseWhoLeftOrAreQuiet) {
  InChat f;
  f.setNotify(std::string("\0\xFF\xFF\0\0\xFF\0\xFF", 8));
  f.door.chat.members[2].notResponding = true;  // Cid
  broadcastEvent(f.door, event::pagingSysop);
  EXPECT_EQ(f.notify(), std::string("\x07\x04\xFF\0\0\xFF\0\xFF", 8));
  EXPECT_EQ(f.lockOpens(), 1);
  EXPECT_FALSE(f.door.flow.broadcastBusy);
  EXPECT_EQ(f.recording.sent.find("not responding"), std::string::npos);
}

TEST(Broadcast, ABusyRecordIsRetriedTwelveTimesThenGivenUp) {
  InChat f;
  f.setNotify(std::string("\x02\x03\0\xFF\xFF\0\0\xFF", 8));  // Ann still has event 2 from Cid
  broadcastEvent(f.door, event::shelled);
  EXPECT_EQ(f.notify(), std::string("\x02\x03\x0A\x04\xFF\0\0\xFF", 8));
  EXPECT_EQ(f.lockOpens(), 13);
  EXPECT_EQ(f.recording.sent.find("Another Chatter is not responding [#2]"), std::string::npos);
  EXPECT_NE(f.recording.sent.find("Another Chatter is not responding [#3]"), std::string::npos);
  EXPECT_NE(f.recording.sent.find("Another Chatter is not responding [#12]"), std::string::npos);
  EXPECT_EQ(f.recording.sent.find("[#13]"), std::string::npos);
}

// Ann's door was killed with an event in her record: nobody will ever empty it. The
// first pause shows that she is gone and she is given up then; a live member with a full
// record still gets every pass.
TEST(Broadcast, ABusyRecordOfADoorThatIsGoneIsGivenUpAfterTheFirstPause) {
  InChat f;
  f.setNotify(std::string("\x02\x03\0\xFF\xFF\0\0\xFF", 8));
  f.others.kill(1);
  broadcastEvent(f.door, event::shelled);
  EXPECT_EQ(f.notify(), std::string("\x02\x03\x0A\x04\xFF\0\0\xFF", 8));
  EXPECT_EQ(f.lockOpens(), 2);
  EXPECT_TRUE(f.door.chat.members[0].notResponding);
  EXPECT_FALSE(f.door.chat.members[1].notResponding);
}

TEST(Broadcast, ARecordEmptiedDuringTheWaitGetsTheEventOnTheNextPass) {
  InChat f;
  f.setNotify(std::string("\x02\x03\xFF\0\xFF\0\0\xFF", 8));
  int idles = 0;
  f.advancing.hook = [&] {
    if (++idles == 40) {  // during the second pause Ann's door takes its event
      std::string n = f.notify();
      n[0] = 0;
      f.dir.write("NOTIFY.CHT", n);
    }
  };
  broadcastEvent(f.door, event::backFromShell);
  EXPECT_EQ(f.notify().substr(0, 2), std::string("\x0B\x04", 2));
  EXPECT_EQ(f.lockOpens(), 3);
}

TEST(Broadcast, MembersNamingNoRealChannelAreNeverWrittenTo) {
  InChat f;
  f.setNotify(std::string("\xFF\0\xFF\0\xFF\0\0\xFF", 8));
  f.door.chat.members[0].channel = 0;    // would be offset -2
  f.door.chat.members[1].channel = 200;  // far beyond NOTIFY.CHT
  f.door.config.maxChatters = 250;
  broadcastEvent(f.door, event::arrived);
  EXPECT_EQ(f.notify(), std::string("\xFF\0\xFF\0\xFF\0\0\xFF", 8));
  EXPECT_EQ(f.lockOpens(), 1);
}

TEST(Broadcast, ABroadcastWhileOneRunsReturnsAtOnce) {
  InChat f;
  f.setNotify(std::string("\0\xFF\0\xFF\0\xFF\0\xFF", 8));
  f.door.flow.broadcastBusy = true;
  broadcastEvent(f.door, event::arrived);
  EXPECT_EQ(f.notify(), std::string("\0\xFF\0\xFF\0\xFF\0\xFF", 8));
}

TEST(PollEvents, TakesTheEventAndEmptiesTheRecordAtMostEvery22Ticks) {
  InChat f;
  f.clock.advanceTicks(30);
  f.setNotify(std::string("\0\xFF\0\xFF\0\xFF\x05\x02", 8));
  pollEvents(f.door);
  EXPECT_EQ(f.notify().substr(6), std::string("\0\x02", 2));
  f.setNotify(std::string("\0\xFF\0\xFF\0\xFF\x07\x01", 8));
  f.clock.advanceTicks(21);
  pollEvents(f.door);
  EXPECT_EQ(f.notify().substr(6), std::string("\x07\x01", 2));
  f.clock.advanceTicks(1);
  pollEvents(f.door);
  EXPECT_EQ(f.notify().substr(6), std::string("\0\x01", 2));
}

TEST(PollEvents, AOneLinerIsEmptiedByItsReaderKeepingTheSender) {
  InChat f;
  f.clock.advanceTicks(30);
  f.setNotify(std::string("\0\xFF\0\xFF\0\xFF\x04\x02", 8));
  pollEvents(f.door);
  EXPECT_EQ(f.notify().substr(6), std::string("\0\x02", 2));
}

}  // namespace
}  // namespace gabbler
