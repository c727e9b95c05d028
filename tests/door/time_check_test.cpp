// The periodic check on the fake clock: the two time warnings and the logoff, "/(",
// the inactivity warning, re-arming and disconnect, the BBS's semaphore and message files,
// the status-line reminder, a lost carrier, and a session across midnight.
#include <gtest/gtest.h>

#include <filesystem>

#include "door/screen/status.hpp"
#include "door/session/time_check.hpp"
#include "platform/clock.hpp"
#include "platform/testing/fake_clock.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/chat_room.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

// A remote caller whose session starts now; `at(s)` moves the clock to s seconds after the
// start and runs the check. The start, 21:06:40, lies on a whole tick (76000 seconds after
// midnight), as does every 1000th second after it, so the door's seconds count exactly.
struct Timed : test::ExchangeFixture {
  platform::RecordingLine& line = recording;
  // Seconds after the start that the clock was last moved to. Only moveTo keeps it up to date, so
  // a test that also moves the clock by ticks cannot go on counting with at().
  int64_t shownSeconds = 0;

  Timed(int32_t timeLeft, int16_t inactivityTimeout) {
    clock.set(platform::DateTime{2026, 3, 7, 21, 6, 40, 6});
    door.session.sessionStartTick = door.session.lastActivityTick = clock.ticks();
    door.session.timeLeft = timeLeft;
    door.settings.inactivityTimeout = inactivityTimeout;
  }
  // Advances by the difference only and runs no check: after at(230), moveTo(1000) adds 770
  // seconds. It serves where something must change before the door looks at the clock. The seconds
  // have to be given in rising order.
  void moveTo(int64_t seconds) {
    clock.advanceMilliseconds((seconds - shownSeconds) * 1000);
    shownSeconds = seconds;
  }
  void at(int64_t seconds) {
    moveTo(seconds);
    checkTimeAndSemaphores(door);
  }
  // The caller types a key now.
  void key() { door.session.lastActivityTick = clock.ticks(); }
  size_t said(const std::string& text) const {
    size_t count = 0;
    for (size_t at = line.sent.find(text); at != std::string::npos; at = line.sent.find(text, at + 1))
      ++count;
    return count;
  }
  const SessionState& s() const { return door.session; }
  // `text` is not shown (again) `before` seconds in, and once more `after` seconds in.
  void comesBetween(const std::string& text, int64_t before, int64_t after) {
    at(before);
    // Taken after the check at `before`: a warning that came too early is already counted here, is
    // not repeated, and so leaves the later count one short.
    const size_t shown = said(text);
    at(after);
    EXPECT_EQ(said(text), shown + 1) << text << " by " << after;
    EXPECT_FALSE(s().exitRequested);
  }
};

const std::string twoMinutes = "TWO MINUTES BEFORE LOGOFF!";
const std::string oneMinute = "ONE MINUTE BEFORE LOGOFF!";
const std::string outOfTime = "Sorry, but you're out of time, returning you to Test BBS";
const std::string closeToTimeOut = "Inactivity time-out is close, please respond";

// 100 seconds are already less than two minutes, so the first check gives that warning at once.
// The other follows when 60 seconds are left, at second 40, and the logoff when none are left, at
// second 100.
TEST(TimeLimit, AHundredSecondsGiveBothWarningsAndTheLogoff) {
  Timed f(100, 0);
  f.at(0);
  EXPECT_EQ(f.said(twoMinutes), 1u);
  EXPECT_EQ(f.said(oneMinute), 0u);
  f.at(39);
  EXPECT_EQ(f.said(oneMinute), 0u);
  f.at(40);
  EXPECT_EQ(f.said(oneMinute), 1u);
  f.at(99);
  EXPECT_FALSE(f.s().exitRequested);
  EXPECT_EQ(f.said(outOfTime), 0u);

  const int32_t before = f.clock.ticks();
  f.at(100);
  EXPECT_TRUE(f.s().exitRequested);
  EXPECT_TRUE(f.s().abruptExit);
  EXPECT_EQ(f.s().exitReason, ExitReason::outOfTime);
  EXPECT_EQ(f.said(outOfTime), 1u);
  EXPECT_GE(f.clock.ticks() - before, 108) << "the caller gets about six seconds to read it";
  EXPECT_EQ(f.said(twoMinutes), 1u);
  EXPECT_EQ(f.said(oneMinute), 1u);
}

// The limit of 100 would be used up at the second step if the time were running. -1 stands for a
// caller without a limit and must not be taken for time overdrawn.
TEST(TimeLimit, FrozenOrNeverGivenTimeNeverLogsOff) {
  for (const bool frozen : {true, false}) {
    Timed f(frozen ? 100 : -1, 0);
    f.door.session.timeFrozen = frozen;
    for (int64_t t : {0, 100, 5000}) f.at(t);
    EXPECT_FALSE(f.s().exitRequested) << frozen;
    EXPECT_EQ(f.said(twoMinutes) + f.said(oneMinute) + f.said(outOfTime), 0u) << frozen;
  }
}

// The timeout of -1 overrides the time limit too: 10000 seconds are far beyond the 100 allowed,
// yet not a byte is sent.
TEST(TimeLimit, MinusOneSwitchesTimeAndInactivityOff) {
  Timed f(100, -1);
  f.at(10000);
  EXPECT_FALSE(f.s().exitRequested);
  EXPECT_EQ(f.line.sent, "");
}

// Two thirds of 300 seconds are 200, and both limits must be exceeded, not just reached: the
// warning comes at 201 idle seconds and the disconnect at 301.
TEST(Inactivity, WarnsAtTwoThirdsRearmsOnAKeyAndDisconnects) {
  Timed f(100000, 300);
  f.door.session.logFileName = f.dir / "GB.LOG";
  f.at(200);
  EXPECT_EQ(f.said(closeToTimeOut), 0u);
  f.at(201);
  EXPECT_EQ(f.said(closeToTimeOut), 1u);
  f.at(230);
  EXPECT_EQ(f.said(closeToTimeOut), 1u) << "once until the caller is active again";

  // Moved without a check, as 1000 idle seconds would end the session before the key is counted.
  f.moveTo(1000);
  f.key();
  // Ten idle seconds are below the warning point, so this check clears the flag; that lets the
  // warning come a second time at 1201.
  f.at(1010);
  EXPECT_FALSE(f.s().warnedInactivity);
  f.at(1000 + 200);
  EXPECT_EQ(f.said(closeToTimeOut), 1u);
  f.at(1000 + 201);
  EXPECT_EQ(f.said(closeToTimeOut), 2u);
  f.at(1000 + 300);
  EXPECT_FALSE(f.s().exitRequested);
  EXPECT_EQ(f.line.dtrDrops, 0);

  f.at(1000 + 301);
  EXPECT_TRUE(f.s().exitRequested);
  EXPECT_TRUE(f.s().abruptExit);
  EXPECT_EQ(f.s().exitReason, ExitReason::inactivity);
  EXPECT_EQ(f.said("Inactivity time-out, goodbye......"), 1u);
  EXPECT_EQ(f.line.dtrDrops, 1);
  EXPECT_NE(f.dir.read("GB.LOG").find("Inactivity time-out, dropped carrier"), std::string::npos);
}

// Zero turns off only the idle check. The time is up as soon as the 6000 seconds are reached, not
// one second later.
TEST(Inactivity, ZeroSwitchesItOffButTheTimeLimitStays) {
  Timed f(6000, 0);
  f.at(5000);
  EXPECT_EQ(f.said(closeToTimeOut), 0u);
  EXPECT_FALSE(f.s().exitRequested);
  f.at(6000);
  EXPECT_TRUE(f.s().exitRequested);
  EXPECT_EQ(f.s().exitReason, ExitReason::outOfTime);
}

TEST(Inactivity, ARunningDownloadIsNeverInactive) {
  Timed f(100000, 300);
  f.door.transfer.downloading = true;
  f.at(1000);
  f.at(5000);
  EXPECT_EQ(f.said(closeToTimeOut), 0u);
  EXPECT_FALSE(f.s().exitRequested);
  // When it is over, the time without a key counts again.
  f.door.transfer.downloading = false;
  // The download leaves lastActivityTick alone, so the idle time is now 5001 seconds, not one, and
  // the first check after it disconnects.
  f.at(5001);
  EXPECT_EQ(f.s().exitReason, ExitReason::inactivity);
}

TEST(Midnight, ElapsedTimesCrossIt) {
  // The day's last tick and the count's wrap differ by a fraction of a tick: the times are
  // checked a second either side.
  Timed f(400, 300);
  f.clock.set(platform::DateTime{2026, 3, 7, 23, 59, 0, 6});
  // Replaces the start set by the constructor. shownSeconds is still 0, so the seconds below count
  // from 23:59:00.
  f.door.session.sessionStartTick = f.door.session.lastActivityTick = f.clock.ticks();
  f.at(60);  // 00:00:00
  ASSERT_LT(f.clock.ticks(), 5);
  EXPECT_EQ(f.said(twoMinutes) + f.said(closeToTimeOut), 0u);
  // Of the 400 seconds, 120 are left at second 280 and 60 at second 340; the idle warning is due
  // past second 200. Each key() keeps the idle time short of its limit until the next step.
  f.comesBetween(closeToTimeOut, 199, 202);
  f.key();
  f.comesBetween(twoMinutes, 270, 285);
  f.key();
  f.comesBetween(oneMinute, 338, 345);
  f.key();
  f.at(398);
  EXPECT_FALSE(f.s().exitRequested);
  f.at(401);
  EXPECT_EQ(f.s().exitReason, ExitReason::outOfTime);
}

// Both limits are long past at second 1000, yet the lost carrier decides the reason, and no text
// is sent to a caller who is gone.
TEST(Carrier, ALostCarrierEndsWithReasonFifteenAndNothingElse) {
  Timed f(10, 300);
  f.line.carrierOn = false;
  f.at(1000);
  EXPECT_TRUE(f.s().exitRequested);
  EXPECT_EQ(f.s().exitReason, ExitReason::carrierLost);
  EXPECT_FALSE(f.s().abruptExit);
  EXPECT_EQ(f.line.sent, "");
}

// Remote Access on line 3 with the semaphores in SEM/.
struct Semaphores : Timed {
  explicit Semaphores(int bbsType = 1, int lineNumber = 3) : Timed(100000, 0) {
    door.config.bbsType = int16_t(bbsType);
    door.config.semaphoreDir = dir / "SEM/";
    std::filesystem::create_directories(dir / "SEM");
    door.session.lineNumber = int16_t(lineNumber);
    door.session.lineText = std::to_string(lineNumber);
    door.session.logFileName = dir / "GB.LOG";
  }
  void put(const std::string& name) { dir.write("SEM/" + name, "x"); }
};

TEST(Semaphores, ARaxitFileEndsItsLineWithinOneCheck) {
  struct Case {
    int line;
    const char* file;
    bool exits;
  } cases[] = {{3, "RAXIT3.001", true}, {3, "raxit3.abc", true}, {3, "RAXIT3", true},
               {3, "RAXIT4.001", false}, {3, "RAXIT31.001", false}, {0, "RAXIT0.001", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Semaphores f(1, c.line);
    f.put(c.file);
    f.at(1);
    EXPECT_EQ(f.s().exitRequested, c.exits);
    EXPECT_EQ(f.s().exitReason, ExitReason::normal);
    if (c.exits) {
      EXPECT_NE(f.dir.read("GB.LOG").find("RAXIT3.??? semaphore found, forced exit"), std::string::npos);
    }
  }
}

// Type 1 looks for NODE3.RA and type 4 for TOLINE3; neither takes the other's file, and type 5
// takes no NODE3.RA. A message being shown, or a stuck node file, holds the new one back.
TEST(Semaphores, NodeMessagesOfRemoteAccessAndSuperBbs) {
  struct Case {
    int bbsType;
    const char* file;
    bool showing, stuck;
    bool waiting;
  } cases[] = {{1, "NODE3.RA", false, false, true},  {1, "node3.ra", false, false, true},
               {1, "NODE3.RA", true, false, false},  {1, "NODE3.RA", false, true, false},
               {1, "TOLINE3", false, false, false},  {4, "TOLINE3", false, false, true},
               {4, "TOLINE3", true, false, false},   {4, "NODE3.RA", false, false, false},
               {5, "NODE3.RA", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bbsType) + " " + c.file);
    Semaphores f(c.bbsType);
    f.door.session.showingMessage = c.showing;
    f.door.session.ownNodeFileStuck = c.stuck;
    f.put(c.file);
    f.at(1);
    EXPECT_EQ(f.s().messageWaiting, c.waiting);
    EXPECT_EQ(f.s().waitingMessageFile, c.waiting ? f.dir / ("SEM/" + std::string(c.file)) : "");
    EXPECT_FALSE(f.s().exitRequested);
  }
}

// The first check scans. After that more than 100 ticks must pass: a file put there is still
// unseen at 100 and found at 101.
TEST(Semaphores, TheDirectoryIsScannedAtMostEveryHundredTicks) {
  Semaphores f;
  f.at(1);
  f.put("NODE3.RA");
  f.clock.advanceTicks(100);
  checkTimeAndSemaphores(f.door);
  EXPECT_FALSE(f.s().messageWaiting);
  f.clock.advanceTicks(1);
  checkTimeAndSemaphores(f.door);
  EXPECT_TRUE(f.s().messageWaiting);
}

TEST(Semaphores, MidnightStartsAScan) {
  Semaphores f;
  f.clock.set(platform::DateTime{2026, 3, 7, 23, 59, 59, 6});
  // This scan takes place at a tick near the day's end. After midnight the count is lower, so a
  // plain difference is negative and would not pass 100 ticks for almost a day; a count that went
  // back has to start a scan by itself.
  f.at(0);
  f.put("RAXIT3.001");
  f.clock.advanceMilliseconds(1500);  // 00:00:00.5: a few ticks, but fewer than before
  checkTimeAndSemaphores(f.door);
  EXPECT_TRUE(f.s().exitRequested);
}

TEST(WindowReminder, AStatusMessageGivesWayToMyWindowAfterHalfAMinute) {
  test::AnnAndBob two;
  test::ChatMember& ann = two.ann;
  platform::FakeClock& clock = two.room.clock;
  const int titleRow = ann.door.windows.ownFirstRow - 1;
  showStatus(ann.door, "Hello");
  ASSERT_NE(ann.view().rowText(titleRow).find("Hello"), std::string::npos);
  clock.advanceTicks(449);
  checkTimeAndSemaphores(ann.door);
  EXPECT_NE(ann.view().rowText(titleRow).find("Hello"), std::string::npos);
  clock.advanceTicks(102);
  checkTimeAndSemaphores(ann.door);
  EXPECT_NE(ann.view().rowText(titleRow).find(" My window "), std::string::npos);
  // Zero means that no reminder is pending, so the check after another 1000 ticks must send
  // nothing.
  EXPECT_EQ(ann.door.windows.windowReminderTick, 0);
  const size_t sent = ann.line.sent.size();
  clock.advanceTicks(1000);
  checkTimeAndSemaphores(ann.door);
  EXPECT_EQ(ann.line.sent.size(), sent) << "shown once";
}

}  // namespace
}  // namespace gabbler
