// The end of a session: a running download finished or confirmed, and a door that stops on
// a fatal error in the middle of a chat still leaving it and freeing its channel.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "door/exchange/chat_lock.hpp"
#include "door/screen/input.hpp"
#include "door/session/ending.hpp"
#include "door/session/log.hpp"
#include "platform/signals.hpp"
#include "platform/testing/fake_clock.hpp"
#include "tests/scripted_session.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using test::ScriptedSession;

const std::string stillDownloading =
    "You are still downloading file's, are you sure you want to quit [y/N]";

TEST(EndingCheck, AForcedEndWithADownloadRunningSaysSoAndLeaves) {
  ScriptedSession f;
  f.door.transfer.downloading = true;
  f.door.session.exitRequested = true;
  EXPECT_EQ(f.run([&] { endingCheck(f.door); }), 0);
  EXPECT_TRUE(f.screen.contains("Finish this transfer next session please"));
  EXPECT_FALSE(f.screen.contains(stillDownloading));
  EXPECT_TRUE(f.door.session.abruptExit);
  EXPECT_FALSE(f.screen.contains("returning to")) << "no goodbye after an abrupt end";
}

TEST(EndingCheck, TheCallersOwnChoiceIsAskedWhileDownloading) {
  struct Case {
    std::string keys;
    bool leaves;
  } cases[] = {{"n", false}, {"\r", false}, {"xzN", false}, {"y", true}, {"qY", true}};
  for (const Case& c : cases) {
    ScriptedSession f;
    f.door.transfer.downloading = true;
    f.hangUpWhenDone = false;
    f.then(stillDownloading, c.keys);
    const int level = f.run([&] { endingCheck(f.door); });
    EXPECT_EQ(level, c.leaves ? 0 : -1) << c.keys;
    EXPECT_TRUE(f.finished()) << c.keys;
    EXPECT_EQ(f.door.session.sessionEnding, c.leaves) << c.keys;
    EXPECT_EQ(f.screen.contains("Gabbler V2.51 returning to Test BBS"), c.leaves) << c.keys;
  }
}

TEST(EndingCheck, WithoutADownloadItLeavesAtOnce) {
  ScriptedSession f;
  EXPECT_EQ(f.run([&] { endingCheck(f.door); }), 0);
  EXPECT_FALSE(f.screen.contains(stillDownloading));
  EXPECT_TRUE(f.screen.contains("Gabbler V2.51 returning to Test BBS"));
}

// Ann's door stops on a fatal error while she is in chat A with Bob, once with the chat
// lock held (a failure between lock and unlock).
TEST(ExitDoor, AFatalErrorInAChatStillLeavesItAndFreesTheChannel) {
  for (const bool lockHeld : {false, true}) {
    SCOPED_TRACE(lockHeld);
    test::AnnAndBob two;
    test::ChatMember& ann = two.ann;
    const int channel = ann.door.exchange.ownChannel;
    if (lockHeld) lockChat(ann.door, ann.door.exchange.currentChat);
    int errorlevel = -1;
    try {
      fatalError(ann.door, "Something broke");
    } catch (const DoorExit& e) {
      errorlevel = e.errorlevel;
    }
    EXPECT_EQ(errorlevel, 99);
    EXPECT_EQ(ann.door.exchange.ownChannel, 0);
    EXPECT_EQ(two.room.dir.read("CHANNELS.CHT")[size_t(channel - 1)], '\0');
    EXPECT_EQ(two.room.dir.read("NOTIFY.CHT").substr(size_t(channel - 1) * 2, 2), std::string("\xFF\0", 2));
    // Bob is told that she left, and his door rebuilds without her.
    two.room.settle();
    EXPECT_EQ(two.bob.door.chat.memberCount, 1);
    // The lock is free again for everyone else.
    lockChat(two.bob.door, 1);
    unlockChat(two.bob.door, 1);
  }
}

// Every forced end of a session in a chat, noticed by the input poll: the chat is left, the
// others are told why, the channel is free and the door ends through exitDoor.
TEST(ForcedEnd, EveryWayOutLeavesTheChatAndTellsTheOthersWhy) {
  struct Case {
    const char* label;
    std::function<void(test::ChatMember&, platform::FakeClock&)> cause;
    std::string othersSee;
  } cases[] = {
      {"out of time",
       [](test::ChatMember& m, platform::FakeClock& clock) {
         m.door.session.timeLeft = 100;
         clock.advanceSeconds(101);
       },
       "Ann Archer is out of time"},
      {"inactive",
       [](test::ChatMember& m, platform::FakeClock& clock) {
         m.door.settings.inactivityTimeout = 300;
         clock.advanceSeconds(302);
       },
       "Ann Archer was disconnected for inactivity"},
      {"carrier", [](test::ChatMember& m, platform::FakeClock&) { m.line.carrierOn = false; },
       "Ann Archer has hung up"},
      {"hang-up signal",
       [](test::ChatMember&, platform::FakeClock&) {
         platform::installLineSignals();
         raise(SIGHUP);
       },
       "Ann Archer has hung up"},
      {"ALT-R",
       [](test::ChatMember& m, platform::FakeClock&) { m.console.typeExtended(platform::scan::altR); },
       "Ann Archer has just left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::AnnAndBob two;
    test::ChatMember& ann = two.ann;
    const int channel = ann.door.exchange.ownChannel;
    ann.door.input.lastTimeCheck = two.room.clock.ticks();
    c.cause(ann, two.room.clock);
    two.room.clock.advanceTicks(181);  // the time check is due
    int errorlevel = -1;
    try {
      for (int i = 0; i < 3; ++i) pollInput(ann.door);
    } catch (const DoorExit& e) {
      errorlevel = e.errorlevel;
    }
    platform::restoreDefaultSignals();
    platform::clearLineSignal();
    EXPECT_EQ(errorlevel, 0);
    EXPECT_TRUE(ann.door.session.leaving);
    EXPECT_EQ(two.room.dir.read("CHANNELS.CHT")[size_t(channel - 1)], '\0');
    two.room.settle();
    EXPECT_NE(two.bob.view().text().find(c.othersSee), std::string::npos) << two.bob.view().dump();
    EXPECT_EQ(two.bob.door.chat.memberCount, 1);
  }
}

}  // namespace
}  // namespace gabbler
