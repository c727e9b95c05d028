// Channels and member slots left by doors that died: the liveness lock of a channel tells
// a running door from a dead one; the dead one's channel is taken back by the next claim
// and his slots are dropped by the next look at the chats.
#include "door/exchange/liveness.hpp"

#include <gtest/gtest.h>

#include "door/exchange/channels.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/chat_record.hpp"
#include "platform/testing/faulty_files.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using test::chatHeader;
using test::ExchangeFixture;
using test::memberSlot;

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++n;
  return n;
}

// Channel table, notification records and chat 1 of a door on line 7 that died on channel
// 1 (an event still waiting for him) beside Bob (line 8, channel 2), who runs.
struct DeadBesideBob : ExchangeFixture {
  DeadBesideBob() {
    dir.write("CHANNELS.CHT", std::string("\x07\x08\0\0", 4));
    dir.write("NOTIFY.CHT", std::string("\x04\x02\0\0\0\xFF\0\xFF", 8));
    putChat(1, chatHeader(1, 0, 0, "20:00:00", "Weather"),
            {memberSlot("Dead", "Duck", 1, 24, 7), memberSlot("Bob", "", 2, 24, 8)});
    EXPECT_TRUE(others.hold(2));
  }
};

TEST(Liveness, AClaimTakesBackADeadChannelAndClearsWhatItsDoorLeft) {
  DeadBesideBob f;
  EXPECT_EQ(claimChannel(f.door), 1);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x03\x08\0\0", 4));
  EXPECT_EQ(f.chatRecord(1), chatHeader(1, 0, 0, "20:00:00", "Weather") +
                                 memberSlot("Bob", "", 2, 24, 8) + std::string(755 - 95, ' '));
  // His record says "not in a chat"; Bob is told he hung up.
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 4), std::string("\xFF\0\x0F\x01", 4));
  const std::string log = f.log();
  EXPECT_EQ(occurrences(log, "Reclaimed channel 1 of line 7"), 1u) << log;
  EXPECT_EQ(occurrences(log, "\n"), 1u) << log;
  // The claimer holds the channel's lock from now on, until it releases the channel.
  test::LiveChannels someoneElse{f.dir.path()};
  EXPECT_FALSE(someoneElse.hold(1));
  releaseChannel(f.door, 1);
  EXPECT_EQ(f.door.exchange.livenessFile, platform::noHandle);
  EXPECT_TRUE(someoneElse.hold(1));
}

// When the dead member's slot cannot be taken out of his chat (CHATS.CHT busy for the
// moment), his channel is passed over: a new owner there would have his text read into the
// dead member's window.
TEST(Liveness, AClaimPassesOverADeadChannelStillListedInAChat) {
  DeadBesideBob f;
  const std::string chatBefore = f.chatRecord(1);
  f.scripted.failOpens["CHATS.CHT"] = 1;
  EXPECT_EQ(claimChannel(f.door), 3);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\x08\x03\0", 4));
  EXPECT_EQ(f.chatRecord(1), chatBefore);
  EXPECT_EQ(f.log().find("Reclaimed"), std::string::npos) << f.log();
  // The next look at the chats takes him out and frees his channel, so that his line does
  // not seem to hold two; then it can be claimed again.
  releaseChannel(f.door, 3);
  EXPECT_EQ(dropDeadMembers(f.door).size(), 1u);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\0\x08\0\0", 4));
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 2), std::string("\xFF\0", 2));
  EXPECT_EQ(occurrences(f.log(), "Freed channel 1 of line 7, left by a door that is gone"), 1u) << f.log();
  EXPECT_EQ(claimChannel(f.door), 1);
  EXPECT_EQ(f.chatRecord(1), chatHeader(1, 0, 0, "20:00:00", "Weather") +
                                 memberSlot("Bob", "", 2, 24, 8) + std::string(755 - 95, ' '));
}

// A release whose open of CHANNELS.CHT fails (a claim holding it alone, a network file
// system's moment) tries again as every exchange open does; only when every attempt fails
// does the channel stay marked, unheld, for the next claim to take back.
TEST(Liveness, AReleaseRetriesAFailedOpenOfTheChannelTable) {
  struct Case {
    const char* name;
    int failedOpens;
    char byteAfter;
    bool logged;
  };
  const Case cases[] = {
      {"first open fails", 1, '\0', false},
      {"nine opens fail", 9, '\0', false},
      {"every open fails", 10, '\x03', true},
  };
  for (const Case& c : cases) {
    ExchangeFixture f;
    ASSERT_EQ(claimChannel(f.door), 1) << c.name;
    f.scripted.failOpens["CHANNELS.CHT"] = c.failedOpens;
    releaseChannel(f.door, 1);
    EXPECT_EQ(f.bytes("CHANNELS.CHT")[0], c.byteAfter) << c.name;
    EXPECT_EQ(f.log().find("Error opening") != std::string::npos, c.logged) << c.name << f.log();
    EXPECT_EQ(f.door.exchange.livenessFile, platform::noHandle) << c.name;
    test::LiveChannels someoneElse{f.dir.path()};
    EXPECT_TRUE(someoneElse.hold(1)) << c.name;
  }
}

TEST(Liveness, AReleaseAfterAnInjectedOpenFaultStillFreesTheChannel) {
  for (const int error : {platform::dosError::sharingViolation, platform::dosError::accessDenied}) {
    ExchangeFixture f;
    ASSERT_EQ(claimChannel(f.door), 1);
    platform::FaultyFiles faulty(f.scripted);
    f.door.os.files = &faulty;
    faulty.failNth(platform::FileCall::open, 1, error, "CHANNELS.CHT");
    releaseChannel(f.door, 1);
    EXPECT_TRUE(faulty.fired());
    EXPECT_EQ(f.bytes("CHANNELS.CHT")[0], '\0') << error;
    EXPECT_EQ(f.log().find("Error"), std::string::npos) << f.log();
    test::LiveChannels someoneElse{f.dir.path()};
    EXPECT_TRUE(someoneElse.hold(1));
  }
}

TEST(Liveness, AClaimPassesOverChannelsOfRunningDoors) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<int> held;
    int claimed;
  };
  const Case cases[] = {
      {"marked and running", std::string("\x07\0\0\0", 4), {1}, 2},
      {"freed by a door still closing", std::string("\0\0\0\0", 4), {1}, 2},
      {"marked by a dead door", std::string("\x07\0\0\0", 4), {}, 1},
      {"all running", std::string("\x07\x08\x09\x0A", 4), {1, 2, 3}, 4},
  };
  for (const Case& c : cases) {
    ExchangeFixture f;
    f.dir.write("CHANNELS.CHT", c.table);
    for (int held : c.held) ASSERT_TRUE(f.others.hold(held));
    EXPECT_EQ(claimChannel(f.door), c.claimed) << c.name;
    EXPECT_EQ(uint8_t(f.bytes("CHANNELS.CHT")[size_t(c.claimed - 1)]), 3) << c.name;
  }
}

TEST(Liveness, LookingAtTheChatsDropsDeadMembersOnly) {
  ExchangeFixture f(3, 6);
  // 1 runs (line 7); 2 died (line 8); 3 is marked for line 20 although the slot says
  // line 9 (taken since); 4 is on a free channel (nobody's to judge); 5 runs.
  f.dir.write("CHANNELS.CHT", std::string("\x07\x08\x14\0\x0B\0", 6));
  ASSERT_TRUE(f.others.hold(1));
  ASSERT_TRUE(f.others.hold(3));
  ASSERT_TRUE(f.others.hold(5));
  f.dir.write("NOTIFY.CHT", std::string("\0\0\0\0\0\0\0\0\x05\x01\0\xFF", 12));
  f.putChat(2, chatHeader(0, 1, 0, "20:00:00", "Mixed"),
            {memberSlot("Ann", "", 1, 24, 7), memberSlot("Dead", "", 2, 24, 8),
             memberSlot("Ghost", "", 3, 24, 9), memberSlot("Odd", "", 4, 24, 10),
             memberSlot("Eve", "", 5, 24, 11)});
  f.putChat(3, chatHeader(1, 0, 0, "20:00:00", "Alone"), {memberSlot("Dead", "", 2, 24, 8)});
  const std::vector<DeadMember> dropped = dropDeadMembers(f.door);
  ASSERT_EQ(dropped.size(), 3u);
  EXPECT_EQ(f.chatRecord(2), chatHeader(0, 1, 0, "20:00:00", "Mixed") +
                                 memberSlot("Ann", "", 1, 24, 7) + memberSlot("Odd", "", 4, 24, 10) +
                                 memberSlot("Eve", "", 5, 24, 11) + std::string(755 - 183, ' '));
  // Left empty: open again, no sysop request; subject and start time stay.
  EXPECT_EQ(f.chatRecord(3), chatHeader(1, 0, 0, "20:00:00", "Alone") + std::string(755 - 51, ' '));
  // Ann and Odd had empty records and are told; Eve's record still held an event. The dead
  // door's channel is freed ("not in a chat"); the one line 20 runs on stays his.
  EXPECT_EQ(f.bytes("NOTIFY.CHT"), std::string("\x0F\x02\xFF\0\0\0\x0F\x02\x05\x01\0\xFF", 12));
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\0\x14\0\x0B\0", 6));
  EXPECT_EQ(occurrences(f.log(), "without leaving"), 3u) << f.log();
  EXPECT_EQ(occurrences(f.log(), "Freed channel"), 1u) << f.log();
  // Nothing more to do a second time.
  EXPECT_TRUE(dropDeadMembers(f.door).empty());
}

// Freeing the dead members' channels is a tidy-up: when CHANNELS.CHT is busy (a claim
// holds it), the slots still go and the mark waits for the next claim.
TEST(Liveness, ABusyChannelTableLeavesTheDeadChannelForTheNextClaim) {
  DeadBesideBob f;
  // Another door has the table open for a moment (a release).
  platform::PosixFiles other;
  platform::Handle h = platform::noHandle;
  ASSERT_EQ(other.open(f.dir / "CHANNELS.CHT", platform::Access::write, platform::Share::denyNone,
                       platform::openExisting, h),
            0);
  EXPECT_EQ(dropDeadMembers(f.door).size(), 1u);
  EXPECT_EQ(f.chatRecord(1), chatHeader(1, 0, 0, "20:00:00", "Weather") +
                                 memberSlot("Bob", "", 2, 24, 8) + std::string(755 - 95, ' '));
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\x08\0\0", 4));
  EXPECT_EQ(f.log().find("Error"), std::string::npos) << f.log();
  other.close(h);
  EXPECT_EQ(claimChannel(f.door), 1);
}

TEST(Liveness, TheStaleEntryRefusalIsOnlyForARunningDoorOnTheSameLine) {
  for (const bool running : {true, false}) {
    ExchangeFixture f;
    f.dir.write("CHANNELS.CHT", std::string("\x03\0\0\0", 4));
    if (running) {
      ASSERT_TRUE(f.others.hold(1));
    }
    f.putChat(1, chatHeader(1, 0, 0, "20:00:00", "Weather"), {memberSlot("John", "Smith", 1, 24, 3)});
    EXPECT_EQ(readChatShortly(f.door, 1), 0);
    EXPECT_EQ(findStaleEntry(f.door), running) << running;
    EXPECT_EQ(f.log().find("GBSETUP /R should be run") != std::string::npos, running);
  }
}

}  // namespace
}  // namespace gabbler
