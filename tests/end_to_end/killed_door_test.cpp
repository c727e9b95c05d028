// Doors killed with SIGKILL (the end of every hang-up sequence that does not wait): what
// they left in the exchange files is taken back by the next door that looks, at once,
// and the locks they held die with them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "door/exchange/channels.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/exchange/chat_record.hpp"
#include "tests/support/door_processes.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::membersIn;
using test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr int channelCount = 8;

class KilledDoor : public testing::Test {
 protected:
  TempDir home;
  test::Callers lines;
  std::vector<std::unique_ptr<Caller>> owned;

  void SetUp() override { test::installChats(home); }

  Caller* dial(int line, const std::string& first, const std::string& last) {
    auto c = test::dial(home, line, first, last);
    if (!c) return nullptr;
    owned.push_back(std::move(c));
    lines.push_back(owned.back().get());
    return lines.back();
  }
  bool eventually(const std::function<bool()>& done) { return test::waitAll(lines, done); }
  testing::AssertionResult shows(Caller& c, const std::string& text) {
    if (eventually([&] { return c.screen().contains(text); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waiting for \"" << text << "\":\n" << c.screen().dump();
  }
  // Joins chat `letter` (others in it) and gives when the record holds `members`.
  testing::AssertionResult join(Caller& c, char letter, int members) {
    if (auto r = shows(c, test::chatMenuPromptEnd); !r) return r;
    c.type(std::string(1, letter));
    if (auto r = shows(c, "[J] Join"); !r) return r;
    c.type("J");
    if (!eventually([&] { return membersIn(home, letter - 'A' + 1) == members; }))
      return testing::AssertionFailure() << "not joined:\n" << c.screen().dump();
    return testing::AssertionSuccess();
  }
  testing::AssertionResult create(Caller& c, char letter, const std::string& subject) {
    if (auto r = shows(c, test::chatMenuPromptEnd); !r) return r;
    c.type(std::string(1, letter));
    if (auto r = shows(c, "Subject for your chat : "); !r) return r;
    c.type(subject + "\r");
    if (!eventually([&] { return test::chatRecord(home, 1).substr(11, subject.size()) == subject; }))
      return testing::AssertionFailure() << "no subject";
    return testing::AssertionSuccess();
  }
  void killDoor(Caller& c) {
    c.kill(SIGKILL);
    EXPECT_TRUE(eventually([&] { return c.waitExit(0) != caller::stillRunning; }));
    EXPECT_EQ(c.waitExit(0), 128 + SIGKILL);
  }
  // Ann (line 2) and Bob (line 3) in chat A.
  Caller* ann = nullptr;
  Caller* bob = nullptr;
  double bobEntrySeconds = 0;
  testing::AssertionResult twoInChat() {
    ann = dial(2, "Ann", "Lee");
    if (!ann) return testing::AssertionFailure() << "no door";
    if (auto r = create(*ann, 'A', "Weather"); !r) return r;
    const auto start = Clock::now();
    bob = dial(3, "Bob", "Jones");
    if (!bob) return testing::AssertionFailure() << "no door";
    if (auto r = join(*bob, 'A', 2); !r) return r;
    bobEntrySeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (auto r = shows(*ann, "BOB JONES"); !r) return r;
    return shows(*bob, "ANN LEE");
  }
  // Everybody hangs up; the channel table is left as `table` (all free unless told).
  void leaveAll(const std::string& table = std::string(channelCount, '\0')) {
    for (Caller* c : lines)
      if (c->waitExit(0) == caller::stillRunning) c->hangUp();
    for (Caller* c : lines) EXPECT_TRUE(eventually([&] { return c->waitExit(0) != caller::stillRunning; }));
    EXPECT_EQ(test::channels(home), table);
    EXPECT_EQ(membersIn(home, 1), 0);
  }

  // A door on line 5 takes a channel and then CHATS.CHT exclusively (mid entry) or the
  // lock of chat A (mid broadcast) and is killed while Carl waits for it.
  void diesHolding(bool chatLock) {
    ASSERT_TRUE(twoInChat());
    test::HeldChild dying([&] {
      test::ChildDoor child(home.path(), 3, channelCount, 5);
      claimChannel(child.door);
      if (chatLock) {
        lockChat(child.door, 1);
      } else {
        child.door.exchange.currentChat = 1;
        openChats(child.door, ExchangeShare::exclusive);
      }
      return 0;
    });
    ASSERT_TRUE(dying.ready());
    Caller* carl = dial(4, "Carl", "Low");
    ASSERT_TRUE(carl);
    if (chatLock) {
      ASSERT_TRUE(join(*carl, 'A', 3));
      // His arrival is announced under the chat lock.
      ASSERT_TRUE(shows(*carl, "Waiting for access to a file [#3]"));
    } else {
      // The chat menu waits for CHATS.CHT.
      ASSERT_TRUE(shows(*carl, "Waiting for access to a file [#3]"));
    }
    dying.kill();
    if (!chatLock) {
      ASSERT_TRUE(join(*carl, 'A', 3));
    }
    ASSERT_TRUE(shows(*ann, "CARL LOW"));
    ASSERT_TRUE(shows(*bob, "CARL LOW"));
    ASSERT_TRUE(shows(*carl, "BOB JONES"));
    const std::string log = home.read("GB4.LOG");
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    if (chatLock) {
      // Carl claimed while the door on line 5 ran: its mark stays until a claim needs it.
      EXPECT_EQ(test::channels(home), std::string("\x02\x03\x05\x04", 4) + std::string(channelCount - 4, '\0'));
      leaveAll(std::string("\0\0\x05", 3) + std::string(channelCount - 3, '\0'));
    } else {
      // Carl claimed after it died and took its channel back.
      EXPECT_EQ(test::channels(home), std::string("\x02\x03\x04", 3) + std::string(channelCount - 3, '\0'));
      EXPECT_NE(log.find("Reclaimed channel 3 of line 5"), std::string::npos) << log;
      leaveAll();
    }
  }
};

TEST_F(KilledDoor, ANewDoorOnTheSameLineEntersAtOnceAndTheOthersSeeTheDeadOneHangUp) {
  ASSERT_TRUE(twoInChat());
  killDoor(*bob);
  // What Bob's door left: his channel byte and his slot.
  EXPECT_EQ(test::channels(home).substr(0, 2), "\x02\x03");
  EXPECT_EQ(membersIn(home, 1), 2);

  // Bob calls back on the same line and joins the same chat, as a first entry would.
  const auto start = Clock::now();
  Caller* again = dial(3, "Bob", "Jones");
  ASSERT_TRUE(again);
  ASSERT_TRUE(join(*again, 'A', 2));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << "[ measure  ] entry after a kill " << seconds << " s, a normal entry "
            << bobEntrySeconds << " s\n";
  RecordProperty("entryAfterKillMs", int(seconds * 1000));
  RecordProperty("normalEntryMs", int(bobEntrySeconds * 1000));
  EXPECT_FALSE(again->screen().contains("is already in it"));
  ASSERT_TRUE(shows(*ann, "BOB JONES has hung up"));
  ASSERT_TRUE(shows(*again, "ANN LEE"));

  // Consistent again: Bob's new door has his old channel, one slot each.
  EXPECT_EQ(test::channels(home), std::string("\x02\x03", 2) + std::string(channelCount - 2, '\0'));
  const std::string record = test::chatRecord(home, 1);
  EXPECT_EQ(record.substr(51, 44), test::memberSlot("ANN", "LEE", 1, 24, 2));
  EXPECT_EQ(record.substr(95, 44), test::memberSlot("BOB", "JONES", 2, 24, 3));
  // Both in the chat, nothing waiting for either once Ann took the event.
  EXPECT_TRUE(eventually([&] {
    const std::string n = home.read("NOTIFY.CHT");
    return n[0] == '\0' && n[2] == '\0';
  }));
  const std::string log = home.read("GB3.LOG");
  // Taken back by the chat menu's look at the chats, before the new door claimed it.
  EXPECT_NE(log.find("Freed channel 2 of line 3, left by a door that is gone"), std::string::npos) << log;
  leaveAll();
}

// A door that died holding CHATS.CHT exclusively or a chat lock keeps nobody waiting past
// the next attempt of the retry rule.
TEST_F(KilledDoor, TheChatFileHeldByAKilledDoorIsFreeAtOnce) { diesHolding(false); }
TEST_F(KilledDoor, AChatLockHeldByAKilledDoorIsFreeAtOnce) { diesHolding(true); }

// "gbsetup /R" while a door is in a chat names its line and changes nothing; once that
// door was killed, only dead marks remain and the files are made anew.
TEST_F(KilledDoor, RegeneratingIsRefusedWhileADoorRunsAndAllowedAfterItWasKilled) {
  ASSERT_TRUE(twoInChat());
  const std::string before = home.read("CHATS.CHT");
  const test::RunResult refused =
      test::runProgram(test::buildPath("gbsetup"), {"/R"}, {{"GABBLER", home.path()}});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("Somebody is chatting on BBS line 2, 3"), std::string::npos)
      << refused.output;
  EXPECT_EQ(home.read("CHATS.CHT"), before);
  killDoor(*ann);
  killDoor(*bob);
  const test::RunResult allowed =
      test::runProgram(test::buildPath("gbsetup"), {"/R"}, {{"GABBLER", home.path()}});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.output;
  EXPECT_EQ(test::channels(home), std::string(channelCount, '\0'));
  EXPECT_EQ(membersIn(home, 1), 0);
}

}  // namespace
}  // namespace gabbler
