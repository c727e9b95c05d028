// Door instances as separate processes on one exchange directory: channel claims, the
// exclusive whole-record rewrite, the chat lock, leaving, and events in both directions.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "door/chat/chat_entry.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/chat_text.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/notify_records.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tests/support/process.hpp"

namespace gabbler {
namespace {

// The number of the last "[#n]" a retry wait announced to the caller (0 for none).
int lastAnnouncedAttempt(const std::string& sent) {
  const size_t at = sent.rfind("[#");
  return at == std::string::npos ? 0 : std::atoi(sent.c_str() + at + 2);
}

using namespace platform;
using test::ChildDoor;
using test::ExchangeFixture;
using test::HeldChild;

// Waits (up to 30 seconds) until `done` holds, checking every few milliseconds.
bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    poll(nullptr, 0, 5);
  }
  return done();
}

TEST(ExchangeProcesses, ConcurrentClaimsGetDistinctChannels) {
  test::TempDir dir;
  test::createExchangeFiles(dir.path(), 1, 8);
  constexpr int doors = 6;
  const std::vector<int> channels = test::runTogether(doors, [&](int i) {
    ChildDoor child(dir.path(), 1, 8, 10 + i);
    const int claimed = claimChannel(child.door);
    // Every door stays until all have claimed: a door that ended would leave a channel
    // the next claim takes back.
    waitFor([&] {
      const std::string table = dir.read("CHANNELS.CHT");
      return std::count_if(table.begin(), table.end(), [](char b) { return b != 0; }) >= doors;
    });
    return claimed;
  });
  std::set<int> distinct(channels.begin(), channels.end());
  EXPECT_EQ(distinct, (std::set<int>{1, 2, 3, 4, 5, 6}));
  const std::string table = dir.read("CHANNELS.CHT");
  for (int i = 0; i < doors; ++i) {
    const int c = channels[size_t(i)];
    ASSERT_GE(c, 1);
    EXPECT_EQ(table[size_t(c - 1)], char(10 + i)) << "door " << i;
  }
  EXPECT_EQ(table.substr(6), std::string(2, '\0'));
}

TEST(ExchangeProcesses, WholeRecordRewriteWaitsWhileAnotherInstanceHasChatsOpen) {
  ExchangeFixture f;
  auto reader = std::make_unique<HeldChild>([&] {
    ChildDoor child(f.dir.path(), 3, 4, 7);
    openChats(child.door, ExchangeShare::shared);  // a menu looking at the chat list
    return 0;
  });
  ASSERT_TRUE(reader->ready());
  int highestAttempt = 0;
  f.advancing.hook = [&] {
    const int attempt = lastAnnouncedAttempt(f.recording.sent);
    highestAttempt = std::max(highestAttempt, attempt);
    if (attempt == 4 && reader) reader.reset();  // the reader closes
  };
  f.door.exchange.currentChat = 2;
  f.recording.input = "\r";  // no subject: the default one
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  EXPECT_EQ(highestAttempt, 4);
  EXPECT_NE(f.recording.sent.find("Waiting for access to a file [#3]"), std::string::npos);
  EXPECT_NE(f.recording.sent.find("Waiting for access to a file [#4]"), std::string::npos);
  ASSERT_EQ(readChatShortly(f.door, 2), 0);
  ASSERT_EQ(f.door.chat.memberCount, 1);
  EXPECT_EQ(f.door.chat.members[0].firstName, "John");
}

// A lock another running door holds is only busy: the door waits for it about two minutes
// (60 attempts) before it gives up.
TEST(ExchangeProcesses, ChatLockHeldPastSixtyAttemptsEndsTheDoor) {
  ExchangeFixture f;
  HeldChild holder([&] {
    ChildDoor child(f.dir.path(), 3, 4, 7);
    lockChat(child.door, 2);
    return 0;
  });
  ASSERT_TRUE(holder.ready());
  lockChat(f.door, 1);  // another chat's byte is free
  unlockChat(f.door, 1);
  int code = 0;
  try {
    lockChat(f.door, 2);
  } catch (const DoorExit& e) {
    code = e.errorlevel;
  }
  EXPECT_EQ(code, 99);
  EXPECT_EQ(lastAnnouncedAttempt(f.recording.sent), 60);
  EXPECT_NE(f.log().find("Error Locking " + f.dir.path() + "LOCKS.CHT"), std::string::npos);
  EXPECT_NE(f.recording.sent.find("Waiting for access to a file [#60]"), std::string::npos);
}

TEST(ExchangeProcesses, AllChannelsTakenEndsTheDoorWithTheLoggedText) {
  ExchangeFixture f(3, 2);
  HeldChild first([&] {
    ChildDoor child(f.dir.path(), 3, 2, 7);
    return claimChannel(child.door) == 1 ? 0 : 1;
  });
  HeldChild second([&] {
    ChildDoor child(f.dir.path(), 3, 2, 8);
    return claimChannel(child.door) == 2 ? 0 : 1;
  });
  ASSERT_TRUE(first.ready());
  ASSERT_TRUE(second.ready());
  f.door.exchange.currentChat = 1;
  int code = 0;
  try {
    enterChat(f.door);
  } catch (const DoorExit& e) {
    code = e.errorlevel;
  }
  EXPECT_EQ(code, 99);
  const std::string log = f.log();
  const size_t longText =
      log.find("Too many users? Invalid CHT files? Not enough space to fit in extra user!");
  const size_t fatal = log.find("Too many users or invalid CHT files");
  ASSERT_NE(longText, std::string::npos);
  ASSERT_NE(fatal, std::string::npos);
  EXPECT_LT(longText, fatal);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\x08", 2));
  EXPECT_EQ(f.bytes("CHATS.CHT"), std::string(3 * 755, ' '));
}

TEST(ExchangeProcesses, LeavingTellsTheOtherInstanceAndMarksTheOwnRecords) {
  ExchangeFixture f;
  HeldChild mary([&] {
    ChildDoor child(f.dir.path(), 3, 4, 7);
    child.door.session.firstName = "Mary";
    child.door.exchange.currentChat = 1;
    child.console.type("\r");  // she creates the chat: ENTER for its subject
    return enterChat(child.door) == EnterResult::entered ? 0 : 1;
  });
  ASSERT_TRUE(mary.ready());
  // While a door is in a chat its text files are open: the setup's exclusive test fails.
  EXPECT_EQ(test::runInChild([&] {
              PosixFiles files;
              Handle h;
              return files.open(f.dir / "NOTIFY.CHT", Access::read, Share::denyAll, openExisting,
                                h);
            }),
            dosError::sharingViolation);

  f.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  ASSERT_EQ(f.door.exchange.ownChannel, 2);
  EXPECT_EQ(f.door.chat.memberCount, 2);
  departChat(f.door);

  const std::string notify = f.bytes("NOTIFY.CHT");
  EXPECT_EQ(notify.substr(0, 2), std::string("\x05\x02", 2));  // Mary: we left
  EXPECT_EQ(notify.substr(2, 2), std::string("\xFF\0", 2));    // our own record
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\0\0\0", 4));
  ASSERT_EQ(readChatShortly(f.door, 1), 0);
  ASSERT_EQ(f.door.chat.memberCount, 1);
  EXPECT_EQ(f.door.chat.members[0].firstName, "Mary");
}

TEST(ExchangeProcesses, TwoInstancesBroadcastingToEachOtherBothGetThrough) {
  test::TempDir dir;
  test::createExchangeFiles(dir.path(), 1, 4);
  // Marker files in the directory order the steps of the two children.
  auto mark = [&](const std::string& what, int i) { dir.write(what + std::to_string(i), ""); };
  auto marked = [&](const std::string& what, int i) {
    return dir.exists(what + std::to_string(i));
  };
  const std::vector<int> codes = test::runTogether(2, [&](int i) {
    ChildDoor child(dir.path(), 1, 4, 7 + i);
    Door& door = child.door;
    door.exchange.currentChat = 1;
    child.console.type("\r");  // the one who creates the chat answers its subject question
    if (enterChat(door) != EnterResult::entered) return 1;
    if (!waitFor([&] { return readChatShortly(door, 1) == 0 && door.chat.memberCount == 2; }))
      return 2;
    // Each holds an event from the other that it has not taken yet, then both broadcast.
    const int other = door.chat.members[0].channel;
    writeNotify(door, door.exchange.ownChannel, NotifyRecord{event::pagingSysop, uint8_t(other)});
    mark("BUSY", i);
    if (!waitFor([&] { return marked("BUSY", 1 - i); })) return 3;
    broadcastEvent(door, event::spyOn);
    const bool delivered = door.chat.members[0].notified;
    // Go on polling events, as the typing loop does, until the other one is done too.
    mark("DONE", i);
    if (!waitFor([&] {
          pollEvents(door);
          return marked("DONE", 1 - i);
        }))
      return 5;
    return delivered ? 0 : 4;
  });
  EXPECT_EQ(codes, std::vector<int>(2, 0));
}

TEST(ExchangeProcesses, TextHeaderCannotBeReadWhileItsOwnerHoldsTheRecordLock) {
  ExchangeFixture f;
  HeldChild writer([&] {
    ChildDoor child(f.dir.path(), 3, 4, 7);
    child.door.exchange.ownChannel = 2;
    openChatText(child.door);
    lockOwnText(child.door);
    return 0;
  });
  ASSERT_TRUE(writer.ready());
  Handle h = noHandle;
  ASSERT_EQ(
      f.files.open(f.dir / "CHATSTXT.CHT", Access::readWrite, Share::denyNone, openExisting, h), 0);
  uint8_t header[2];
  size_t got = 0;
  EXPECT_EQ(f.files.read(h, 252, header, 2, got), dosError::lockViolation);
  EXPECT_EQ(f.files.read(h, 0, header, 2, got), 0);  // another channel's record
  writer.release();
  EXPECT_EQ(f.files.read(h, 252, header, 2, got), 0);
  f.files.close(h);
}

}  // namespace
}  // namespace gabbler
