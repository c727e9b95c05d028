// Opening the exchange files with retries, the pause between attempts, record positions.
#include "door/exchange/exchange_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "door/exchange/chat_lock.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using namespace platform;
using test::ExchangeFixture;

// Number of times `text` occurs in `s`.
size_t occurrences(const std::string& s, const std::string& text) {
  size_t n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

TEST(ExchangeRecords, PositionsFollowTheConfiguredSlotsOnly) {
  ExchangeFixture f;
  EXPECT_EQ(chatRecordLength(f.door.settings), 755);
  EXPECT_EQ(chatRecordOffset(f.door.settings, 2), 755);
  f.door.session.userScreenLines = 50;  // screens never change a record position
  EXPECT_EQ(chatRecordOffset(f.door.settings, 3), 1510);
  f.door.settings.maxUsersPerChat = 4;
  EXPECT_EQ(chatRecordLength(f.door.settings), 51 + 4 * 44);
  EXPECT_EQ(textRecordOffset(3), 504);
  EXPECT_EQ(oneLinerRecordOffset(3), 120);
  EXPECT_EQ(notifyRecordOffset(3), 4);
}

TEST(OpenExchangeFile, OpensAtOnceWithoutAWord) {
  ExchangeFixture f;
  const int32_t start = f.clock.ticks();
  Handle h = openExchangeFile(f.door, "CHATS.CHT", ExchangeShare::shared);
  EXPECT_NE(h, noHandle);
  f.files.close(h);
  EXPECT_EQ(f.recording.sent, "");
  EXPECT_TRUE(f.console.lines.empty());
  EXPECT_EQ(f.clock.ticks(), start);
}

TEST(OpenExchangeFile, RetriesWithCountedWaitsThenSucceeds) {
  ExchangeFixture f;
  f.scripted.failOpens["CHANNELS.CHT"] = 4;
  const int32_t start = f.clock.ticks();
  Handle h = openExchangeFile(f.door, "CHANNELS.CHT", ExchangeShare::exclusive);
  ASSERT_NE(h, noHandle);
  f.files.close(h);
  // The fifth attempt succeeded: no sixth was announced.
  EXPECT_EQ(occurrences(f.recording.sent, "[#6]"), 0u);
  // Four pauses of 36 ticks.
  EXPECT_GE(f.clock.ticks() - start, 4 * 36);
  EXPECT_LT(f.clock.ticks() - start, 4 * 36 + 8);
  // The caller sees the text from the third attempt on, the sysop from the second.
  EXPECT_EQ(occurrences(f.recording.sent, "Waiting for access to a file [#2]"), 0u);
  EXPECT_EQ(occurrences(f.recording.sent, "Waiting for access to a file [#3]"), 1u);
  EXPECT_EQ(occurrences(f.recording.sent, "Waiting for access to a file [#5]"), 1u);
  ASSERT_EQ(f.console.lines.size(), 4u);
  EXPECT_EQ(f.console.lines[0], "\xFE Waiting for access to a file [#2] [10=Ignore & Exit]");
  EXPECT_EQ(f.console.lines[3], "\xFE Waiting for access to a file [#5] [10=Ignore & Exit]");
}

TEST(OpenExchangeFile, TenthFailureEndsTheDoorNamingTheFile) {
  ExchangeFixture f;
  f.scripted.failError = platform::dosError::accessDenied;
  f.scripted.failOpens["NOTIFY.CHT"] = 10;
  try {
    openExchangeFile(f.door, "NOTIFY.CHT", ExchangeShare::shared);
    FAIL() << "returned";
  } catch (const DoorExit& e) {
    EXPECT_EQ(e.errorlevel, 99);
  }
  // Ten attempts: the last announced is the tenth, on both screens.
  auto sysopSaw = [&](const std::string& text) {
    return std::count(f.console.lines.begin(), f.console.lines.end(), text);
  };
  EXPECT_EQ(sysopSaw("\xFE Waiting for access to a file [#10] [10=Ignore & Exit]"), 1);
  EXPECT_EQ(sysopSaw("\xFE Waiting for access to a file [#11] [10=Ignore & Exit]"), 0);
  EXPECT_NE(f.log().find("Error opening " + f.dir.path() + "NOTIFY.CHT"), std::string::npos);
  EXPECT_EQ(occurrences(f.recording.sent, "[#10]"), 1u);
  EXPECT_EQ(occurrences(f.recording.sent, "[#11]"), 0u);
}

// A file another door holds is worth a longer wait on a loaded machine: about two minutes
// of attempts before the door gives up.
TEST(OpenExchangeFile, AFileHeldByAnotherDoorIsWaitedForSixtyAttempts) {
  struct Case {
    int failures;
    bool opens;
  } cases[] = {{59, true}, {60, false}};
  for (const Case& c : cases) {
    ExchangeFixture f;
    f.scripted.failOpens["NOTIFY.CHT"] = c.failures;
    bool opened = false;
    try {
      platform::Handle h = openExchangeFile(f.door, "NOTIFY.CHT", ExchangeShare::shared);
      opened = h != platform::noHandle;
      f.door.os.files->close(h);
    } catch (const DoorExit& e) {
      EXPECT_EQ(e.errorlevel, 99);
    }
    EXPECT_EQ(opened, c.opens) << c.failures;
    EXPECT_EQ(f.log().find("Error opening") == std::string::npos, c.opens) << c.failures;
  }
}

TEST(OpenExchangeFile, AMissingFileIsAnOpenFailure) {
  ExchangeFixture f;
  f.dir.write("CHATS.CHT", "");
  std::remove((f.dir / "LOCKS.CHT").c_str());
  EXPECT_THROW(lockChat(f.door, 1), DoorExit);
  EXPECT_NE(f.log().find("Error opening " + f.dir.path() + "LOCKS.CHT"), std::string::npos);
}

TEST(WaitForRetry, LocalLineOnlyWhileTheLocalViewIsOff) {
  ExchangeFixture f;
  f.door.session.localView = true;
  waitForRetry(f.door, "Another Chatter is not responding", 4);
  EXPECT_TRUE(f.console.lines.empty());
  EXPECT_NE(f.recording.sent.find("Another Chatter is not responding [#4]"), std::string::npos);
}

TEST(WaitForRetry, APauseSpanningMidnightEndsAtOnce) {
  ExchangeFixture f;
  f.clock.set(DateTime{2026, 3, 7, 23, 59, 59, 6});
  f.clock.advanceMilliseconds(900);  // a few ticks before midnight
  int idles = 0;
  f.advancing.hook = [&] { ++idles; };
  waitForRetry(f.door, "Waiting for access to a file", 2);
  // The count went back to 0 after a handful of ticks; the wait did not run 36.
  EXPECT_LT(idles, 36);
  EXPECT_LT(f.clock.ticks(), 36);
}

}  // namespace
}  // namespace gabbler
