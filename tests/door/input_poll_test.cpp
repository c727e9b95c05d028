// The input poll: which keys reach the session, from the line and from the sysop's
// keyboard, the time-check slot, the sysop taking over the caller's window, and a lost
// carrier ending the session (leaving the chat when a channel is held).
#include <gtest/gtest.h>

#include "door/chat/chat_entry.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/screen/input.hpp"
#include "platform/clock.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::ScriptedSession;

// A remote caller whose next poll reads a key (the time check has just run).
struct Poll : ScriptedSession {
  explicit Poll(int terminalMode = 1) : ScriptedSession(terminalMode) {
    door.input.lastTimeCheck = clock.ticks();
  }
  std::string poll() { return pollInput(door); }
};

TEST(PollInput, LineKeysReachTheSessionExceptLowControlCodes) {
  struct Case {
    std::string sent;
    std::string key;
  } cases[] = {{"a", "a"},       {"\r", "\r"},  {"\b", "\b"},         {"\x1b", "\x1b"},
               {"\x7f", "\b"}, {"\x82", "\x82"}, {std::string(1, '\0'), ""},
               {"\x05", ""},     {"\x07", ""},  {"\x03", ""}};
  for (const Case& c : cases) {
    Poll f;
    f.recording.input = c.sent;
    EXPECT_EQ(f.poll(), c.key) << int(static_cast<unsigned char>(c.sent[0]));
    EXPECT_EQ(f.recording.input, "");  // read and gone, taken or not
  }
}

// Line noise is thrown away in one go: the key behind it comes with the same poll.
TEST(PollInput, NoiseBeforeAKeyIsDrainedAtOnce) {
  Poll f;
  f.recording.input = std::string(100, '\0') + "\x05\x07\x01" + "x";
  EXPECT_EQ(f.poll(), "x");
  EXPECT_EQ(f.recording.input, "");
}

TEST(PollInput, LocalKeysCountOnlyWhileTheSysopWatches) {
  Poll f;
  f.console.type("x");
  EXPECT_EQ(f.poll(), "");
  EXPECT_EQ(f.console.readKey(), "");  // dropped, not left waiting
  f.door.session.localView = true;
  f.door.paging.userPaged = true;  // a plain local key answers a waiting page
  f.console.type("y");
  EXPECT_EQ(f.poll(), "y");
  EXPECT_FALSE(f.door.paging.userPaged);
}

TEST(PollInput, TheLineComesBeforeTheLocalKeyboard) {
  Poll f;
  f.door.session.localView = true;
  f.console.type("s");
  f.recording.input = "c";
  EXPECT_EQ(f.poll(), "c");
  EXPECT_EQ(f.poll(), "s");
}

TEST(PollInput, ExtendedLocalKeysGoToTheSysopKeysNeverToTheChat) {
  Poll remote;
  remote.door.session.localView = true;
  remote.console.typeExtended(platform::scan::altD);
  EXPECT_EQ(remote.poll(), "");
  EXPECT_EQ(remote.console.readKey(), "");
  ScriptedSession local(1);
  local.door.session.localMode = true;
  local.door.input.lastTimeCheck = local.clock.ticks();
  local.console.typeExtended(platform::scan::up);
  local.console.type("k");
  EXPECT_EQ(pollInput(local.door), "");
  EXPECT_EQ(pollInput(local.door), "k");
}

TEST(PollInput, EveryHundredAndEightyTicksTheTimeCheckRunsInsteadOfAKey) {
  Poll f;
  f.recording.input = "ab";
  f.clock.advanceTicks(180);
  EXPECT_EQ(f.poll(), "a");  // 180 ticks are not more than 180
  f.clock.advanceTicks(1);
  const int32_t now = f.clock.ticks();
  EXPECT_EQ(f.poll(), "");
  EXPECT_EQ(f.door.input.lastTimeCheck, now);
  EXPECT_EQ(f.poll(), "b");
  // Midnight: the count is below the last check.
  f.door.input.lastTimeCheck = now + 1000;
  f.recording.input = "c";
  EXPECT_EQ(f.poll(), "");
  EXPECT_EQ(f.poll(), "c");
}

TEST(PollInput, AKeyRestartsTheInactivityClock) {
  Poll f;
  f.door.session.lastActivityTick = 0;
  f.clock.advanceTicks(50);
  f.recording.input = "a";
  f.poll();
  EXPECT_EQ(f.door.session.lastActivityTick, f.clock.ticks());
}

// The caller alone in chat A with the chat screen up, his window at column 5.
struct Typing : Poll {
  explicit Typing(int terminalMode) : Poll(terminalMode) {
    recording.input = "\r";
    door.exchange.currentChat = 1;
    EXPECT_EQ(enterChat(door), EnterResult::entered);
    door.session.inChat = true;
    door.windows.chatScreenUp = true;
    own().windowColumn = 5;
    door.session.localView = true;
    door.input.lastTimeCheck = clock.ticks();
  }
  MemberEntry& own() { return door.chat.members[size_t(door.chat.memberCount - 1)]; }
};

TEST(PollInput, TheSysopTakesTheWindowAndTheCallersNextKeyTakesItBack) {
  Typing f(0);  // ASCII: the typist is named on a line of its own
  const size_t before = f.mark();
  f.console.type("h");
  EXPECT_EQ(f.poll(), "h");
  EXPECT_TRUE(f.door.input.sysopTyping);
  EXPECT_EQ(f.own().windowColour, 15);
  EXPECT_NE(f.sentSince(before).find("[SYSOP]\r\n"), std::string::npos);
  f.console.type("i");
  EXPECT_EQ(f.poll(), "i");  // the sysop goes on typing: no second switch
  EXPECT_EQ(f.sentSince(before).find("[SYSOP]"), f.sentSince(before).rfind("[SYSOP]"));

  const size_t back = f.mark();
  f.recording.input = "y";
  EXPECT_EQ(f.poll(), "y");
  EXPECT_FALSE(f.door.input.sysopTyping);
  EXPECT_EQ(f.own().windowColour, 3);
  EXPECT_NE(f.sentSince(back).find("[YOU]\r\n"), std::string::npos);
  EXPECT_FALSE(f.door.windows.labelsOff);
}

TEST(PollInput, NoTakeOverWhileAPromptOrTheMenuIsOpen) {
  for (int open = 0; open < 2; ++open) {
    Typing f(1);
    (open == 0 ? f.door.input.lineInputActive : f.door.input.menuBarShown) = true;
    f.console.type("h");
    EXPECT_EQ(f.poll(), "h");
    EXPECT_FALSE(f.door.input.sysopTyping);
    EXPECT_EQ(f.own().windowColour, 3);
  }
}

TEST(PollInput, ALostCarrierEndsTheSessionWithReasonFifteen) {
  Poll f;
  f.recording.carrierOn = false;
  EXPECT_EQ(f.run([&] { f.poll(); }), 0);
  EXPECT_TRUE(f.door.session.exitRequested);
  EXPECT_EQ(f.door.session.exitReason, ExitReason::carrierLost);
  EXPECT_NE(f.log().find("Carrier was dropped by user"), std::string::npos);
}

// A door whose line drops while it holds a channel (here right after entering, before the
// chat screen is up) leaves the chat: the others are told he hung up, his slot and his
// channel are free.
TEST(PollInput, ALostCarrierAfterEnteringLeavesTheChat) {
  Poll f;
  f.seatMember(1, 7);
  f.putChat(1, test::chatHeader(1, 0, 0, "20:00:00", "Weather"),
            {test::memberSlot("Ann", "", 1, 24, 7)});
  f.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(f.door), EnterResult::entered);
  ASSERT_EQ(f.door.exchange.ownChannel, 2);
  ASSERT_FALSE(f.door.session.inChat);

  f.recording.carrierOn = false;
  EXPECT_EQ(f.run([&] { f.poll(); }), 0);
  EXPECT_EQ(f.bytes("CHANNELS.CHT"), std::string("\x07\0\0\0", 4));
  EXPECT_EQ(f.bytes("NOTIFY.CHT").substr(0, 4), std::string("\x0F\x02\xFF\0", 4));
  const std::string expected = test::chatHeader(1, 0, 0, "20:00:00", "Weather") +
                               test::memberSlot("Ann", "", 1, 24, 7);
  EXPECT_EQ(f.chatRecord(1), expected + std::string(755 - expected.size(), ' '));
}

TEST(WaitKey, GivesTheKeyInUpperCaseAndKeepsWaitingMeanwhile) {
  Poll f;
  f.then("", "q");
  std::string key;
  f.run([&] { key = waitKey(f.door); });
  EXPECT_EQ(key, "Q");
  EXPECT_FALSE(f.door.input.keyWaiting);
}

TEST(WaitKey, ALostCarrierEndsTheWait) {
  Poll f;
  f.then("", "");  // the caller hangs up instead of typing
  EXPECT_EQ(f.run([&] { waitKey(f.door); }), 0);
  EXPECT_EQ(f.door.session.exitReason, ExitReason::carrierLost);
}

}  // namespace
}  // namespace gabbler
