// End to end: a caller in a chat saves his window to the sysop through the ESC menu; the
// Hudson base then holds the message, the door's exit counts the session in GBSTAT.DAT,
// and "gbsetup /S" exports it.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "platform/clock.hpp"
#include "tests/support/door_processes.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using test::TempDir;

const std::string escape = "\x1b";

TEST(MessageProcess, ASavedWindowReachesTheBaseAndTheStatisticsAndTheirExport) {
  TempDir home;
  std::filesystem::create_directories(home / "MSGBASE");
  // The base starts with zeroed counters and empty record files, so the sizes and counts checked
  // below come from this one save.
  home.write("MSGBASE/MSGINFO.BBS", std::string(406, '\0'));
  for (const char* name : {"MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS", "MSGHDR.BBS"})
    home.write(std::string("MSGBASE/") + name, "");
  Configuration c = test::lineConfiguration(home, 3, 4);
  c.messageWritingAllowed = 1;
  c.messageBaseType = 1;
  c.messageArea = 5;
  c.messageBasePath = home / "MSGBASE/";
  c.levelSaveMessage = 200;  // the caller (100) writes to the sysop only
  c.sysopName = "Sam Sysop";
  ASSERT_EQ(test::installWithSetup(home, c), "");

  auto ann = test::dial(home, 2, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(test::createChat(*ann, home, 'A', "Mail"));
  ann->type("Hello sysop, nice board");
  ASSERT_TRUE(test::shows(*ann, "Hello sysop, nice board"));
  // Escape waits until the typed line is on screen, so the window holds the text to be saved; the
  // keys after it wait for their menu or prompt in the same way.
  ann->type(escape);
  ASSERT_TRUE(test::shows(*ann, "[I]nfoscreen"));
  ann->type("M");
  ASSERT_TRUE(test::shows(*ann, "[O]neliner"));
  ann->type("S");
  ASSERT_TRUE(test::shows(*ann, "Subject of message: "));
  ann->type("Greetings\r");
  ASSERT_TRUE(test::shows(*ann, "Message saved"));
  // The window was emptied.
  EXPECT_TRUE(ann->waitUntil(
      [](const caller::ScreenModel& screen) { return !screen.contains("Hello sysop, nice board"); },
      test::processWaitMs))
      << ann->screen().dump();

  const std::string header = home.read("MSGBASE/MSGHDR.BBS");
  // A header record takes 187 bytes, so this size means exactly one message.
  ASSERT_EQ(header.size(), 187u);
  const auto* h = reinterpret_cast<const uint8_t*>(header.data());
  EXPECT_EQ(getI16(h), 1);
  EXPECT_EQ(h[26], 5);
  // Strings are stored with a length byte in front: 9 for "Sam Sysop", hence 10 bytes compared.
  EXPECT_EQ(header.substr(42, 10), "\x09Sam Sysop");
  // The literal is split because A is a hex digit and would be read as part of the \x07 escape.
  EXPECT_EQ(header.substr(78, 8), "\x07" "ANN LEE");  // the command line comes in capitals
  EXPECT_EQ(header.substr(114, 10), "\x09Greetings");
  const std::string text = home.read("MSGBASE/MSGTXT.BBS");
  // One text block: a length byte and room for 255 characters, of which the body uses 41.
  ASSERT_EQ(text.size(), 256u);
  const std::string body = text.substr(1, uint8_t(text[0]));
  EXPECT_EQ(body, "\x01PID: GABBLER 2.5\rHello sysop, nice board");
  // Message number 1, low byte first, then area 5. The explicit length keeps the literal from
  // ending at its zero byte.
  EXPECT_EQ(home.read("MSGBASE/MSGIDX.BBS"), std::string("\x01\x00\x05", 3));
  const std::string info = home.read("MSGBASE/MSGINFO.BBS");
  EXPECT_EQ(getI16(reinterpret_cast<const uint8_t*>(info.data()) + 2), 1);
  // The 16-bit counters per area start at offset 6, so area 5 has its own at 6 + 2 * 4 = 14.
  EXPECT_EQ(getI16(reinterpret_cast<const uint8_t*>(info.data()) + 6 + 2 * 4), 1);

  ann->hangUp();
  // The session is counted when the door exits, so GBSTAT.DAT is read only after that.
  ASSERT_NE(ann->waitExit(test::processWaitMs), caller::stillRunning);
  const std::string stats = home.read("GBSTAT.DAT");
  const int month = platform::PosixClock().now().month;
  // The file reaches up to the current month: in March it has 360 bytes, with the record at 240.
  ASSERT_EQ(stats.size(), size_t(month) * 120);
  const auto* record = reinterpret_cast<const uint8_t*>(stats.data()) + (month - 1) * 120;
  EXPECT_EQ(getI32(record + 0), 1);   // On-line Starts
  EXPECT_GE(getI32(record + 12), 1);  // On-line Time
  EXPECT_EQ(getI32(record + 24), 1);  // On-line SavMsg
  EXPECT_EQ(stats.substr(0, size_t(month - 1) * 120), std::string(size_t(month - 1) * 120, '\0'));

  const test::RunResult exported =
      test::runProgram(test::buildPath("gbsetup"), {"/S" + (home / "stats.txt")},
                       {{"GABBLER", home.path()}});
  EXPECT_EQ(exported.exitCode, 0) << exported.output;
  const std::vector<std::string> lines = platform::splitLines(home.read("stats.txt"));
  ASSERT_EQ(lines.size(), 47u);
  // January to June stand in the first table, July to December in a second one 24 lines further
  // down.
  const std::string& savedRow = lines[size_t(month <= 6 ? 2 + 6 : 26 + 6)];
  ASSERT_TRUE(startsWith(savedRow, "On-line SavMsg  "));
  // A 16-character label, then six columns of 10: August gives 16 + 1 * 10 = 26.
  const size_t column = 16 + size_t((month - 1) % 6) * 10;
  EXPECT_EQ(savedRow.substr(column, 10), "         1");
}

}  // namespace
}  // namespace gabbler
