// The real gbsetup on a pseudo terminal, its pages driven end to end by a scripted sysop
// who reads the screen through the scripted caller's terminal model and types only once
// the question he answers is on it: what the screen shows, the stored configuration (both
// readers accept it), the bytes of GABBLER.DAT and of the exchange files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/configuration.hpp"
#include "platform/posix_files.hpp"
#include "setup/exchange_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/setup_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/caller/caller.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using caller::ScreenModel;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Waits end on their condition; the limits only matter when something is wrong, so they
// are generous enough for a loaded machine.
constexpr int waitMs = 30000;
constexpr int exitWaitMs = 60000;

// The setup draws its 25 rows at the top of the sysop's terminal. One of 50 rows keeps the
// whole summary in sight when the setup ends: it is printed below, and on 25 rows its first
// lines would scroll away.
constexpr int screenRows = 50;

// Keys as the sysop's terminal sends them. Cursor keys and Home are ESC [ + letter, or
// ESC O + letter once the program has put the terminal into application cursor mode
// (xterm's keypad mode, which curses switches on); Delete is the VT220 sequence.
constexpr char cursorUp = 'A';
constexpr char cursorDown = 'B';
constexpr char homeKey = 'H';
const std::string deleteKey = "\x1b[3~";
const std::string escapeKey = "\x1b";

std::string key(const Caller& c, char letter) {
  const size_t on = c.raw().rfind("\x1b[?1h");
  const size_t off = c.raw().rfind("\x1b[?1l");
  const bool application = on != std::string::npos && (off == std::string::npos || off < on);
  return std::string("\x1b") + (application ? 'O' : '[') + letter;
}

constexpr char vertical = char(179);
constexpr char horizontal = char(196);

// The sysop's own terminal, not a BBS line: gbsetup runs in a terminal with the settings a
// new one has, so the lines it leaves behind on exit end in CR LF.
bool startSetup(Caller& c, const test::TempDir& home, const std::string& term = "ansi") {
  caller::StartOptions o;
  o.program = test::buildPath("gbsetup");
  o.env = caller::ansiTerminalEnvironment();
  o.env["TERM"] = term;
  o.env["GABBLER"] = home.path();
  o.rawTerminal = false;
  c.screen().utf8 = true;
  return c.start(o);
}

AssertionResult screenFailure(const Caller& c, const std::string& what) {
  return AssertionFailure() << what << "\n" << c.screen().dump();
}

// The field behind `prompt` is taking keys: the caret stands under its first character
// (the editor draws it after it has dropped the keys typed ahead).
bool fieldReady(const ScreenModel& s, const std::string& prompt) {
  const auto at = s.find(prompt);
  return at && s.cell(at->row + 1, at->column + int(prompt.size())).ch == '^';
}

AssertionResult waitField(Caller& c, const std::string& prompt) {
  if (c.waitUntil([&](const ScreenModel& s) { return fieldReady(s, prompt); }, waitMs))
    return AssertionSuccess();
  return screenFailure(c, "no field \"" + prompt + "\"");
}

// Empties the field, types `text` as a person does, and sends Enter unless told not to.
AssertionResult answer(Caller& c, const std::string& prompt, const std::string& text,
                       bool enter = true) {
  if (AssertionResult ready = waitField(c, prompt); !ready) return ready;
  bool sent = c.send(key(c, homeKey));
  for (int i = 0; i < 60 && sent; ++i) sent = c.send(deleteKey);
  sent = sent && c.type(text) && (!enter || c.type("\r"));
  if (!sent) return screenFailure(c, "the line closed at \"" + prompt + "\"");
  return AssertionSuccess();
}

// Items of the main menu the scenarios use; item n stands on row 8 + n.
constexpr int messageWritingItem = 5;
constexpr int chatsItem = 8;
constexpr int quitItem = 11;

// Row of the main menu's highlighted item, 0 when the menu is not shown.
int selectedRow(const ScreenModel& s) {
  if (!s.contains(" Gabbler Setup ")) return 0;
  for (int row = 9; row <= 19; ++row)
    if (s.textAt(row, 20, 4) == " >> ") return row;
  return 0;
}

AssertionResult waitMenu(Caller& c) {
  if (c.waitUntil([](const ScreenModel& s) { return selectedRow(s) != 0; }, waitMs))
    return AssertionSuccess();
  return screenFailure(c, "no main menu");
}

// Presses Cursor Up or Down until the highlight stands on `item`, waiting for it
// to move one row each time.
AssertionResult selectItem(Caller& c, char direction, int item) {
  if (AssertionResult menu = waitMenu(c); !menu) return menu;
  int row = selectedRow(c.screen());
  while (row != 8 + item) {
    const int next = direction == cursorDown ? (row == 19 ? 9 : row + 1) : (row == 9 ? 19 : row - 1);
    if (!c.send(key(c, direction)) ||
        !c.waitUntil([&](const ScreenModel& s) { return selectedRow(s) == next; }, waitMs))
      return screenFailure(c, "the highlight did not move to row " + std::to_string(next));
    row = next;
  }
  return AssertionSuccess();
}

AssertionResult runItem(Caller& c, int item) {
  if (AssertionResult selected = selectItem(c, cursorDown, item); !selected) return selected;
  if (!c.type("\r")) return screenFailure(c, "the line closed");
  return AssertionSuccess();
}

AssertionResult quit(Caller& c) {
  if (AssertionResult selected = selectItem(c, cursorUp, quitItem); !selected) return selected;
  if (!c.type("\r")) return screenFailure(c, "the line closed");
  return AssertionSuccess();
}

AssertionResult waitShown(Caller& c, const std::string& text) {
  if (c.waitFor(text, waitMs)) return AssertionSuccess();
  return screenFailure(c, "not shown: \"" + text + "\"");
}

// The summary left on the screen. A row longer than the screen, from a long path, goes on
// at the start of the next one, so the rows are searched as one text.
AssertionResult summaryShows(const Caller& c, const std::string& text) {
  const ScreenModel& s = c.screen();
  std::string all;
  for (int row = 1; row <= s.rows(); ++row) all += s.rowText(row);
  if (all.find(text) != std::string::npos) return AssertionSuccess();
  return AssertionFailure() << "the summary has no \"" << text << "\":\n" << s.dump();
}

// Exchange files in use for a while: every byte changed from what the setup writes.
void writeUsedExchangeFiles(const test::TempDir& home, const std::string& subdir,
                            const Configuration& sizedFor) {
  for (const auto& image : exchangeFileImages(sizedFor))
    home.write(subdir + image.name, std::string(image.bytes.size(), '#'));
}

// Row 24, the status line in its box.
std::string statusRow(const std::string& text) {
  return vertical + (" " + text + std::string(76 - text.size(), ' ')) + vertical;
}

// The summary's line about the exchange files; a path too long for the box keeps its ends
// around "...".
std::string exchangeFilesLine(const std::string& dir, const std::string& bytes) {
  const std::string before = " .CHT Files are in ", after = " containing 6 files using " + bytes + " bytes";
  if (before.size() + dir.size() + after.size() <= 77) return before + dir + after;
  const size_t room = 77 - before.size() - after.size() - 3;
  return before + dir.substr(0, room / 2) + "..." + dir.substr(dir.size() - (room - room / 2)) + after;
}

// The page frame in code page 437 box drawing: the title box on rows 1 to 3 and the status
// box on rows 23 to 25.
bool showsPageFrame(const ScreenModel& s, const std::string& status) {
  const std::string top = char(218) + std::string(77, horizontal) + char(191);
  const std::string bottom = char(192) + std::string(77, horizontal) + char(217);
  const std::string title = " Gabbler SETUP V2.51,";
  return s.rowTrimmed(1) == top &&
         s.rowTrimmed(2) == vertical + title + std::string(77 - title.size(), ' ') + vertical &&
         s.rowTrimmed(3) == bottom && s.rowTrimmed(23) == top &&
         s.rowTrimmed(24) == statusRow(status) && s.rowTrimmed(25) == bottom;
}

// The frame is white on cyan.
void expectFrameColours(const ScreenModel& s) {
  for (int row : {1, 2, 3, 23, 24, 25}) {
    for (int column = 1; column <= 79; ++column) {
      EXPECT_EQ(s.cell(row, column).fg, 15) << row << "," << column;
      EXPECT_EQ(s.cell(row, column).bg, 3) << row << "," << column;
    }
  }
}

TEST(SetupOnPty, FirstRunAsksForTheBbsAndWritesTheConfigurationAndTheFiles) {
  struct Case {
    std::string term;
    std::string bbsType;
    std::string summaryRow;
  };
  const Case cases[] = {
      {"ansi", "1", " BBS is Night Owl BBS  [Remote Access]"},
      {"xterm", "2", " BBS is Night Owl BBS  [MAXIMUS]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    test::TempDir home;
    Caller c(screenRows, 80);
    ASSERT_TRUE(startSetup(c, home, k.term)) << c.error();
    ASSERT_TRUE(waitField(c, "Name of your BBS                : "));
    EXPECT_TRUE(c.waitUntil([](const ScreenModel& s) { return showsPageFrame(s, ""); }, waitMs))
        << c.screen().dump();
    expectFrameColours(c.screen());
    EXPECT_TRUE(waitShown(c, "The name of your BBS, shown in the header of Gabbler."));
    EXPECT_EQ(c.screen().find("The name of your BBS"), (caller::Position{5, 1}));
    if (k.term == "xterm") {
      // Box characters reach a UTF-8 xterm as Unicode line drawing.
      EXPECT_NE(c.raw().find("\u2500\u2500\u2500"), std::string::npos);
    }
    ASSERT_TRUE(answer(c, "Name of your BBS                : ", "Night Owl BBS"));
    ASSERT_TRUE(answer(c, "What BBS do you use    : ", k.bbsType));
    Configuration expected = defaultConfiguration(home.path());
    expected.bbsName = "Night Owl BBS";
    expected.bbsType = int16_t(std::stoi(k.bbsType));
    if (k.bbsType == "1") {  // Remote Access has three questions more
      ASSERT_TRUE(answer(c, "Full path : ", home.path() + "sem"));
      ASSERT_TRUE(answer(c, "USERDOES.N file should say : ", "Chatting in Gabbler"));
      ASSERT_TRUE(answer(c, "Version of Remote Access   : ", "1"));
      expected.semaphoreDir = home.path() + "sem/";
      expected.userDoesText = "Chatting in Gabbler";
      expected.raVersion = 1;
    }
    ASSERT_TRUE(quit(c));
    EXPECT_EQ(c.waitExit(exitWaitMs), 0) << c.screen().dump();

    EXPECT_TRUE(summaryShows(c, " Settings for Gabbler V2.51"));
    EXPECT_TRUE(summaryShows(c, k.summaryRow));
    EXPECT_TRUE(summaryShows(c, exchangeFilesLine(home.path(), "7812")));
    EXPECT_EQ(test::storedAndAccepted(home.path()), expected);
    EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(expected));
    for (const auto& image : exchangeFileImages(expected))
      EXPECT_EQ(home.read(image.name), image.bytes) << image.name;
  }
}

TEST(SetupOnPty, ChatsPageRegeneratesTheExchangeFiles) {
  struct Case {
    std::string chats;
    std::string chatters;
    std::string subdir;  // typed into the path field; "" keeps the directory
    std::vector<size_t> sizes;
    std::string bytes;
  };
  const Case cases[] = {
      // Larger files in place: every byte of the used files is written anew.
      {"3", "50", "", {3 * 755, 50 * 252, 50 * 60, 100, 50, 3}, "18018"},
      // Smaller files in another directory whose old files are larger: written from the
      // first byte, the old bytes beyond stay.
      {"1", "2", "cht", {755, 504, 120, 4, 2, 1}, "1386"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chats + " chats, " + k.chatters + " chatters");
    test::TempDir home;
    Configuration c = test::installConfiguration(home.path());
    writeUsedExchangeFiles(home, "", c);
    if (!k.subdir.empty()) writeUsedExchangeFiles(home, k.subdir + "/", c);
    Caller sysop(screenRows, 80);
    ASSERT_TRUE(startSetup(sysop, home)) << sysop.error();
    ASSERT_TRUE(runItem(sysop, chatsItem));
    ASSERT_TRUE(answer(sysop, "Number of chats to select from : ", k.chats));
    ASSERT_TRUE(answer(sysop, "Maximum number of simultaneous chatters : ", k.chatters));
    ASSERT_TRUE(waitField(sysop, "Path to .CHT files              : "));
    EXPECT_TRUE(waitShown(sysop, "Number of files to be created on drive : 6           "));
    EXPECT_TRUE(waitShown(sysop, "Number of bytes they'll use            : " + k.bytes +
                                     std::string(12 - k.bytes.size(), ' ')));
    if (k.subdir.empty()) {
      ASSERT_TRUE(sysop.type("\r"));
    } else {
      ASSERT_TRUE(answer(sysop, "Path to .CHT files              : ", home.path() + k.subdir));
    }
    ASSERT_TRUE(quit(sysop));
    EXPECT_EQ(sysop.waitExit(exitWaitMs), 0) << sysop.screen().dump();

    const Configuration old = c;
    c.chatsToSelect = c.chatCount = int16_t(std::stoi(k.chats));
    c.maxChatters = int16_t(std::stoi(k.chatters));
    if (!k.subdir.empty()) c.exchangeDir = home.path() + k.subdir + "/";
    EXPECT_EQ(test::storedAndAccepted(home.path()), c);
    EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(c));
    EXPECT_TRUE(summaryShows(sysop, " " + k.chats + " chats and " + k.chatters +
                                        " users are current limits"));
    EXPECT_TRUE(summaryShows(sysop, exchangeFilesLine(c.exchangeDir, k.bytes)));
    const auto images = exchangeFileImages(c);
    const auto oldImages = exchangeFileImages(old);
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string name = k.subdir.empty() ? images[i].name : k.subdir + "/" + images[i].name;
      const std::string bytes = home.read(name);
      EXPECT_EQ(images[i].bytes.size(), k.sizes[i]) << name;
      const size_t oldSize = oldImages[i].bytes.size();
      ASSERT_EQ(bytes.size(), std::max(k.sizes[i], oldSize)) << name;
      EXPECT_EQ(bytes.substr(0, k.sizes[i]), images[i].bytes) << name;
      EXPECT_EQ(bytes.substr(k.sizes[i]), std::string(bytes.size() - k.sizes[i], '#')) << name;
      if (!k.subdir.empty()) {
        EXPECT_EQ(home.read(images[i].name), std::string(oldSize, '#')) << "old directory left alone";
      }
    }
  }
}

TEST(SetupOnPty, EscapeInTheExchangeDirectoryFieldSavesAndEndsAtOnce) {
  test::TempDir home;
  Configuration c = test::installConfiguration(home.path());
  writeUsedExchangeFiles(home, "", c);
  Caller sysop(screenRows, 80);
  ASSERT_TRUE(startSetup(sysop, home)) << sysop.error();
  ASSERT_TRUE(runItem(sysop, chatsItem));
  ASSERT_TRUE(answer(sysop, "Number of chats to select from : ", "4"));
  ASSERT_TRUE(answer(sysop, "Maximum number of simultaneous chatters : ", "20"));
  const std::string prompt = "Path to .CHT files              : ";
  ASSERT_TRUE(answer(sysop, prompt, home.path() + "elsewhere", false));
  ASSERT_TRUE(waitShown(sysop, prompt + home.path() + "elsewhere"));
  const size_t beforeEscape = sysop.raw().size();
  ASSERT_TRUE(sysop.send(escapeKey));
  EXPECT_EQ(sysop.waitExit(exitWaitMs), 0) << sysop.screen().dump();

  EXPECT_EQ(sysop.raw().find(" Gabbler Setup ", beforeEscape), std::string::npos)
      << "no return to the menu";
  EXPECT_TRUE(summaryShows(sysop, " Settings for Gabbler V2.51"));
  EXPECT_TRUE(summaryShows(sysop, " 4 chats and 20 users are current limits"));
  EXPECT_TRUE(summaryShows(sysop, exchangeFilesLine(home.path(), "9324")));
  // The old directory stays; the new number of chats needs files of the new sizes there.
  c.chatsToSelect = c.chatCount = 4;
  EXPECT_EQ(test::storedAndAccepted(home.path()), c);
  EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(c));
  EXPECT_FALSE(home.exists("elsewhere"));
  for (const auto& image : exchangeFileImages(c))
    EXPECT_EQ(home.read(image.name), image.bytes) << image.name;
}

TEST(SetupOnPty, CursorUpOnTheFirstItemSelectsQuit) {
  test::TempDir home;
  const Configuration c =
      test::installConfiguration(home.path(), [](Configuration& c) { c.scrollPercent = 55; });
  writeUsedExchangeFiles(home, "", c);
  const std::string stored = home.read("GABBLER.DAT");
  Caller sysop(screenRows, 80);
  ASSERT_TRUE(startSetup(sysop, home)) << sysop.error();
  ASSERT_TRUE(waitMenu(sysop));
  ASSERT_EQ(selectedRow(sysop.screen()), 9);
  // The highlight and the help of the selected item in the status line, once all of the
  // redrawing has arrived.
  auto shows = [&](int row, const std::string& item, const std::string& help) {
    return sysop.waitUntil(
        [&](const ScreenModel& s) {
          return selectedRow(s) == row && s.textAt(row, 20, 43) == " >> " + item + "<< " &&
                 s.rowTrimmed(24) == statusRow(help);
        },
        waitMs);
  };
  const std::string firstHelp = "inactive, logfiles, logstyle, tempfiles, handles, extrachars, spymode";

  ASSERT_TRUE(sysop.send(key(sysop, cursorUp)));
  ASSERT_TRUE(shows(19, "Quit GBSETUP" + std::string(24, ' '), "Goodbye ;-(")) << sysop.screen().dump();
  EXPECT_EQ(sysop.screen().cell(19, 25).fg, 7);  // white on blue
  EXPECT_EQ(sysop.screen().cell(19, 25).bg, 1);
  EXPECT_TRUE(sysop.waitUntil(
      [](const ScreenModel& s) { return s.textAt(9, 20, 20) == "    Various options "; }, waitMs))
      << sysop.screen().dump();

  // Cursor Down on Quit goes round to the first item.
  ASSERT_TRUE(sysop.send(key(sysop, cursorDown)));
  ASSERT_TRUE(shows(9, "Various options" + std::string(21, ' '), firstHelp)) << sysop.screen().dump();

  ASSERT_TRUE(sysop.send(key(sysop, cursorUp)));
  ASSERT_TRUE(shows(19, "Quit GBSETUP" + std::string(24, ' '), "Goodbye ;-(")) << sysop.screen().dump();
  ASSERT_TRUE(sysop.type("\r"));
  EXPECT_EQ(sysop.waitExit(exitWaitMs), 0) << sysop.screen().dump();

  EXPECT_TRUE(summaryShows(sysop, " Scroll-percentage is 55, No special chars defined"));
  EXPECT_EQ(test::storedAndAccepted(home.path()), c);
  EXPECT_EQ(home.read("GABBLER.DAT"), stored);
  for (const auto& image : exchangeFileImages(c))
    EXPECT_EQ(home.read(image.name), std::string(image.bytes.size(), '#')) << "not regenerated";
}

TEST(SetupOnPty, EscapeInTheMenuSavesLikeQuit) {
  test::TempDir home;
  Configuration c = defaultConfiguration(home.path());
  c.bbsType = 5;
  c.bbsName = "Quick";
  platform::PosixFiles files;
  ASSERT_EQ(writeConfiguration(files, home.path(), c), 0);
  Caller sysop(screenRows, 80);
  ASSERT_TRUE(startSetup(sysop, home, "xterm")) << sysop.error();
  ASSERT_TRUE(waitMenu(sysop));
  ASSERT_TRUE(sysop.send(escapeKey));  // a lone ESC, told from a key sequence by the pause after it
  EXPECT_EQ(sysop.waitExit(exitWaitMs), 0) << sysop.screen().dump();
  EXPECT_TRUE(summaryShows(sysop, " Settings for Gabbler V2.51"));
  EXPECT_TRUE(summaryShows(sysop, " BBS is Quick  [QuickBBS]"));
  EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(c));
}

TEST(SetupOnPty, MessageWritingWithHudsonIsSwitchedOffOnExitForMaximusAndOpus) {
  struct Case {
    int16_t bbsType;
    int16_t allowed;
    std::string summaryRow;
  };
  const Case cases[] = {
      {1, 1, " Messagewriting is enabled, Hudson, saving messages in board #12"},
      {2, 0, " Messagewriting is disabled"},
      {3, 0, " Messagewriting is disabled"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bbsType);
    test::TempDir home;
    Configuration c =
        test::installConfiguration(home.path(), [&](Configuration& c) { c.bbsType = k.bbsType; });
    Caller sysop(screenRows, 80);
    ASSERT_TRUE(startSetup(sysop, home)) << sysop.error();
    ASSERT_TRUE(selectItem(sysop, cursorDown, messageWritingItem));
    ASSERT_TRUE(waitShown(sysop, " >> Message writing          (Disabled)"));
    ASSERT_TRUE(sysop.type("\r"));
    ASSERT_TRUE(answer(sysop, "Allow users to write msgs : ", "1"));
    ASSERT_TRUE(answer(sysop, "Type of Messagebase         : ", "1"));
    ASSERT_TRUE(answer(sysop, "Number of Msgarea to use : ", "12"));
    ASSERT_TRUE(answer(sysop, "Path to your MessageBase : ", home.path() + "msgbase"));
    ASSERT_TRUE(answer(sysop, "Name to address 'sysop' messages to : ", "Joe Sysop"));
    // Back in the menu the item shows the new setting; the rule applies only on the way out.
    EXPECT_TRUE(waitShown(sysop, " >> Message writing          (Enabled)"));
    ASSERT_TRUE(quit(sysop));
    EXPECT_EQ(sysop.waitExit(exitWaitMs), 0) << sysop.screen().dump();

    c.messageWritingAllowed = k.allowed;
    c.messageBaseType = 1;
    c.messageArea = 12;
    c.messageBasePath = home.path() + "msgbase/";
    c.sysopName = "Joe Sysop";
    EXPECT_EQ(test::storedAndAccepted(home.path()), c);
    EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(c));
    EXPECT_TRUE(summaryShows(sysop, k.summaryRow));
  }
}

}  // namespace
}  // namespace gabbler
