// The information block, the sysop's local status bar and the local screen saved around
// a shell.
#include <gtest/gtest.h>

#include <string>

#include "door/screen/windows.hpp"
#include "platform/testing/fake_console.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using test::ChatMember;
using test::ChatRoom;
namespace terminal = test::terminal;

// Sets up the state of Ann's door while she shares a chat with Bob, calls the drawing code and
// compares the result. The remote side is read from her view or the bytes sent on her line, the
// sysop's side from her console, so a test can tell which of the two was reached. State is set
// before each draw because the expected text is made from it. Screen saves behave as a stack of
// numbered files, and the last two tests break it with a deleted file and an absent directory.
struct InChat : ::testing::Test, test::AnnAndBob {};

TEST_F(InChat, TheInformationBlockCoversTheOwnWindowsTopRows) {
  // 125 seconds are 2 minutes 5 seconds, so the 59 minutes that other tests see without an advance
  // become 57 here.
  room.clock.advanceSeconds(125);  // the session started when the room's clock did
  showInfo(ann.door);
  const caller::ScreenModel& s = ann.view();
  EXPECT_EQ(s.rowText(14).substr(0, 79), std::string(79, ' '));  // windows of 12 lines
  EXPECT_EQ(s.rowText(15).substr(0, 79),
            " PRIVATE: OFF    SUBJECT: Forced into this Chat!" + std::string(31, ' '));
  EXPECT_EQ(s.rowTrimmed(16), " TIME   :    57  JOINED : 21:14:09");
  EXPECT_EQ(s.cell(15, 1).bg, 1);  // white on blue
}

TEST_F(InChat, TheInformationBlockShowsARunningDownload) {
  TransferState& t = ann.door.transfer;
  t.downloading = true;
  // 300000 / 1024 is 292.97, shown rounded as 293 KB. The expected 25% is 75000 bytes;
  // totalBytesSent alone would give 50%.
  t.selectedBytes = 300000;
  t.currentFileNumber = 2;
  t.fileCount = 3;
  t.totalBytesSent = 150000;
  t.reportedBytes = 100000;
  t.bytesSent = 25000;
  showInfo(ann.door);
  EXPECT_EQ(ann.view().rowTrimmed(16),
            " TIME   :    59  FILE   : 2 of 3  Total size = 293 KB, 25% done");
}

TEST_F(InChat, TheLocalStatusBarNamesTheCallerWhileTheSysopWatches) {
  SessionState& s = ann.door.session;
  s.localView = true;
  s.screensDiffer = true;
  s.spyMode = true;
  drawLocalStatusBar(ann.door);
  EXPECT_EQ(ann.console.rowText(25).substr(0, 79),
            std::string(" Ann Archer [ALT-D,H,I,J,R] [CRSR UP/DW]  [SPY] ") + std::string(20, ' ') +
                "TIME:   59 " );
  EXPECT_EQ(ann.console.cell(25, 1).attr, 31);
  ann.door.paging.pageReason = "help me";
  drawLocalStatusBar(ann.door);
  // The reason takes the place of the key hints. The three blanks at the end matter: the longer
  // first bar had "[C" in columns 29 and 30, which the redraw must wipe.
  EXPECT_EQ(ann.console.rowText(25).substr(0, 30), " Ann Archer [help me] [SPY]   ");
  EXPECT_EQ(ann.line.sent.find("TIME:"), std::string::npos);
}

TEST_F(InChat, WithTheViewOffTheBarIsTheTimeAndAWaitingPage) {
  SessionState& s = ann.door.session;
  s.localView = false;
  ann.door.paging.userPaged = true;
  s.timeFrozen = true;
  s.timeLeft = 600;
  drawLocalStatusBar(ann.door);
  EXPECT_EQ(ann.console.rowText(1).substr(67, 12), " TIME:   10 ");
  EXPECT_EQ(ann.console.rowText(1).substr(53, 12), " WANTS CHAT ");
  // cell counts columns from 1 and substr from 0, so column 54 is the first of the page notice at
  // offset 53.
  EXPECT_EQ(ann.console.cell(1, 54).attr, 159);
}

TEST_F(InChat, NestedScreenSavesComeBackInTurn) {
  platform::FakeConsole& console = ann.console;
  console.clear();
  console.write(3, 1, "first picture", 7);
  console.setCursor(3, 14);
  saveLocalScreen(ann.door);
  EXPECT_TRUE(room.dir.exists("SCR1TMP.1"));
  console.clear();
  console.write(3, 1, "second picture", 7);
  saveLocalScreen(ann.door);
  EXPECT_TRUE(room.dir.exists("SCR2TMP.1"));
  console.clear();
  restoreLocalScreen(ann.door);
  EXPECT_EQ(console.rowText(3).substr(0, 14), "second picture");
  EXPECT_FALSE(room.dir.exists("SCR2TMP.1"));
  restoreLocalScreen(ann.door);
  // The blank after "first picture" is column 14, where "second picture" had its last letter, so
  // the restore must replace the whole row.
  EXPECT_EQ(console.rowText(3).substr(0, 14), "first picture ");
  EXPECT_EQ(console.cursorRow(), 3);
  EXPECT_EQ(console.cursorColumn(), 14);
  EXPECT_FALSE(console.cursorShown());
  EXPECT_FALSE(room.dir.exists("SCR1TMP.1"));
  EXPECT_EQ(ann.door.windows.screenSaves, 0);
}

TEST_F(InChat, AMissingSaveFileClearsTheScreenAndIsLogged) {
  saveLocalScreen(ann.door);
  ann.console.write(2, 1, "shell output", 7);
  std::remove((room.dir / "SCR1TMP.1").c_str());
  restoreLocalScreen(ann.door);
  EXPECT_EQ(ann.console.rowText(2).substr(0, 12), std::string(12, ' '));
  EXPECT_NE(room.dir.read("GABBLER1.LOG").find("Error restoring screen from " + room.dir.path() +
                                               "SCR1TMP.1"),
            std::string::npos);
}

TEST_F(InChat, AScreenThatCannotBeSavedIsReported) {
  ann.door.config.tempDir = room.dir.path() + "missing/";
  saveLocalScreen(ann.door);
  const std::string text = "Error saving screen to " + room.dir.path() + "missing/SCR1TMP.1";
  EXPECT_NE(room.dir.read("GABBLER1.LOG").find(text), std::string::npos);
  // The log must hold the full path, while only the first 65 characters are looked for on the
  // line.
  EXPECT_NE(ann.line.sent.find(text.substr(0, 65)), std::string::npos);
}

}  // namespace
}  // namespace gabbler
