// The setup's menus and pages driven in-process by a scripted sysop: the stored
// configuration, the bytes of the written GABBLER.DAT and the exchange files.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.hpp"
#include "setup/exchange_files.hpp"
#include "setup/main_menu.hpp"
#include "setup/pages/pages.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using namespace test::keys;
using test::KeyRuns;
using test::SetupFixture;

// Replaces whatever the field shows by `text` and presses Enter.
KeyRuns answer(const std::string& text) {
  // Home comes first because Delete removes what lies at and behind the cursor. Sixty deletes
  // empty a field of up to 60 characters; a longer old text would keep its tail behind the new
  // one. With an empty `text` the field is cleared and confirmed.
  KeyRuns keys{home};
  for (int i = 0; i < 60; ++i) keys.push_back(del);
  keys.push_back(text);
  keys.push_back(enter);
  return keys;
}

// Parentheses choose the constructor that makes n equal entries. The menu opens on its first item,
// so downs(4) reaches the fifth, downs(6) the seventh and downs(7) the eighth; an item inserted
// above those shifts the numbers the tests use.
KeyRuns downs(int n) { return KeyRuns(size_t(n), down); }

Configuration storedAndAccepted(SetupFixture& f) { return test::storedAndAccepted(f.dir.path()); }

// `change` is a plain function pointer, so the lambdas given for it cannot capture. A test that
// needs a local value has to change the returned copy and write it itself.
Configuration installed(SetupFixture& f, void (*change)(Configuration&) = nullptr) {
  return test::installConfiguration(f.dir.path(), change);
}

// A fresh directory holds no GABBLER.DAT, so the run opens with the BBS page instead of the menu.
// The outcome is checked as decoded fields, as raw file bytes, as exchange files and as printed
// summary lines.
TEST(SetupPages, FirstRunGoesToTheBbsPageThenTheMenuAndWritesEverything) {
  SetupFixture f;
  // A refused answer stays in the field: after "A" is turned down, End puts the cursor behind it
  // and "urora BBS" completes it to "Aurora BBS". Using answer() here would delete the old text
  // and no longer show that it survived.
  f.script.then("Name of your BBS", {"A", enter})  // too short: asked again
      .then("Name of your BBS", {end, "urora BBS", enter})
      .then("What BBS do you use", {enter})  // 0 is no BBS type: asked again
      .then("What BBS do you use", {"1", enter})
      .then("What is your RA Semaphore directory", answer("/var/ra/sem"))
      .then("USERDOES.N file should say", {enter})
      .then("Version of Remote Access", {"1", enter})
      .then("Gabbler Setup", {enter});  // the first item: Various options
  // Enter alone keeps what a field shows, so this walk through the page changes nothing but the
  // stored zone limits. Spy mode stays off, and so no question about the spy directory comes
  // before the one for GBSTAT.DAT. Back in the menu, Up wraps from the first item to Quit.
  f.script.then("Inactivity time-out", {enter})
      .then("Logfile for Gabbler", {enter})
      .then("Logmode", {enter})
      .then("Tempdirectory for Gabbler", {enter})
      .then("Subject if user doesn't give one", {enter})
      .then("Use Handles", {enter})
      .then("First CharZone", {enter})
      .then(" to Ascii", {enter})
      .then("Second CharZone", {enter})
      .then(" to Ascii", {enter})
      .then("QuickType Buffermax", {enter})
      .then("Enable Spy-Mode", {enter})
      .then("Directory for GBSTAT.DAT", {enter})
      .then("Gabbler Setup", {up, enter});
  EXPECT_EQ(f.run(), 0);
  // The return code alone would not reveal a question that was never asked, so the script must
  // have come to its end too.
  EXPECT_TRUE(f.script.finished());

  // Starting from the defaults extends the comparison to the fields the script left alone: a page
  // that altered another value by accident fails here.
  Configuration expected = defaultConfiguration(f.dir.path());
  expected.bbsName = "Aurora BBS";
  expected.bbsType = 1;
  // The answer had no slash at the end; the stored form of a directory gets one.
  expected.semaphoreDir = "/var/ra/sem/";
  expected.raVersion = 1;
  // The page shows inclusive limits, but the upper one is stored one higher. A shown 0 therefore
  // comes back as 1 after a plain Enter.
  expected.charZone1Above = 1;  // the zones were shown as 0 to 0 and kept
  expected.charZone2Above = 1;
  EXPECT_EQ(storedAndAccepted(f), expected);
  // Comparing the bytes as well catches a difference that reading the fields back would hide.
  EXPECT_EQ(f.dir.read("GABBLER.DAT"), encodeConfiguration(expected));
  for (const auto& image : exchangeFileImages(expected)) EXPECT_EQ(f.dir.read(image.name), image.bytes);
  const auto& lines = f.console.lines;
  auto printed = [&](const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(printed(" Settings for Gabbler V2.51"));
  EXPECT_TRUE(printed(" BBS is Aurora BBS  [Remote Access]"));
  EXPECT_TRUE(printed(" ! Semaphore directory /var/ra/sem/ not found"));
  // back() also pins the order, as this must be the last line printed. path() ends in a slash, so
  // "TEMP/" can be appended directly.
  EXPECT_EQ(lines.back(), " ! Tempfile directory " + f.dir.path() + "TEMP/ not found");
}

// The menu is a ring from row 9 to row 19: Up on the first row goes to the last, and Down on the
// last returns to the first. The checks sit between the key presses, while the menu is still on
// the screen.
TEST(SetupPages, CursorUpOnTheFirstItemSelectsQuitAndDownWrapsBack) {
  SetupFixture f;
  installed(f);
  // Column 21 lies inside the ">>" marker in front of the highlighted item, so one cell is enough
  // to tell.
  auto highlighted = [&](int row) { return f.console.cell(row, 21).ch == '>'; };
  f.script.then("Gabbler Setup", {up})
      .check([&] {
        EXPECT_TRUE(highlighted(19));
        EXPECT_FALSE(highlighted(9));
        // The 43 columns are 16 for " >> Quit GBSETUP", 24 blanks and 3 for "<< ", so the closing
        // marker has to sit in its place too.
        EXPECT_EQ(f.console.rowText(19).substr(19, 43), " >> Quit GBSETUP" + std::string(24, ' ') + "<< ");
        // Row 24 holds the help text of the highlighted item and has to change with each move of
        // the cursor.
        EXPECT_EQ(trimRight(f.console.rowText(24).substr(2, 76)), "Goodbye ;-(");
      })
      .then("", {down})
      .check([&] {
        EXPECT_TRUE(highlighted(9));
        EXPECT_FALSE(highlighted(19));
        EXPECT_EQ(trimRight(f.console.rowText(24).substr(2, 76)),
                  "inactive, logfiles, logstyle, tempfiles, handles, extrachars, spymode");
      })
      .then("", {escape});
  // Escape in the menu ends the setup with the same return code as choosing Quit.
  EXPECT_EQ(f.run(), 0);
  EXPECT_TRUE(f.script.finished());
}

TEST(SetupPages, MenuShowsStatusesAndOpensTheMacroMenu) {
  SetupFixture f;
  // Paging is switched on and downloading left as installed, so that one screen shows both an
  // enabled and a disabled status.
  installed(f, [](Configuration& c) { c.pagingAllowed = 1; });
  f.script.then("Gabbler Setup", downs(6))
      .check([&] {
        EXPECT_TRUE(test::screenShows(f.console, "Downloading              (Disabled)"));
        EXPECT_TRUE(test::screenShows(f.console, "Paging                   (Enabled)"));
      })
      .then("", {enter})
      .check([&] {
        // Enter on the seventh item led here. The Escape that follows is the script's last key: in
        // the macro menu it ends the run without another stop in the main menu.
        EXPECT_TRUE(test::screenShows(f.console, "Check the manual for full details on macro's"));
        EXPECT_EQ(trimRight(f.console.rowText(24).substr(2, 76)), "Enable/Disable macrochecking in Gabbler");
      })
      .then("Check the manual", {escape});
  EXPECT_EQ(f.run(), 0);
  EXPECT_TRUE(f.script.finished());
}

TEST(SetupPages, ChatsPageRegeneratesTheExchangeFiles) {
  SetupFixture f;
  Configuration c = installed(f);
  // Files of the old sizes are put in place first, so the byte comparison at the end shows that
  // they were replaced and not merely created.
  for (const auto& image : exchangeFileImages(c)) f.dir.write(image.name, image.bytes);
  // 21 is one above the highest number of chats and 1 is one below the lowest number of chatters;
  // both are refused and the same question returns. 3 and 50 are taken, and the totals for them
  // are already on the screen before the path is asked.
  f.script.then("Gabbler Setup", downs(7))
      .then("", {enter})
      .then("Number of chats to select from", answer("21"))  // more than 20: asked again
      .then("Number of chats to select from", answer("3"))
      .then("Maximum number of simultaneous chatters", answer("1"))
      .then("Maximum number of simultaneous chatters", answer("50"))
      .check([&] {
        // The blanks behind the figure belong to the match: digits left over from a longer,
        // earlier number would make it fail.
        EXPECT_TRUE(test::screenShows(f.console, "Number of files to be created on drive : 6           "));
        EXPECT_TRUE(test::screenShows(f.console, "Number of bytes they'll use            : 18018       "));
        EXPECT_EQ(f.console.cell(11, 1).attr, 0x1F);
      })
      .then("Path to .CHT files", {enter})
      .then("Gabbler Setup", {escape});
  EXPECT_EQ(f.run(), 0);
  EXPECT_TRUE(f.script.finished());
  // The page has no question for chatCount; it follows chatsToSelect, and the two must stay equal.
  c.chatsToSelect = c.chatCount = 3;
  c.maxChatters = 50;
  EXPECT_EQ(storedAndAccepted(f), c);
  EXPECT_EQ(f.dir.read("GABBLER.DAT"), encodeConfiguration(c));
  // CHATS.CHT has 755 bytes for each chat, so 3 chats give 2265.
  EXPECT_EQ(f.dir.read("CHATS.CHT").size(), 3u * 755);
  EXPECT_EQ(f.dir.read("NOTIFY.CHT").size(), 100u);
  for (const auto& image : exchangeFileImages(c)) EXPECT_EQ(f.dir.read(image.name), image.bytes);
}

// Escape in the path field drops the text typed there and ends the whole setup, which is why the
// script has no further step for the main menu.
TEST(SetupPages, EscapeInTheExchangeDirectoryFieldLeavesAtOnce) {
  SetupFixture f;
  // This page does not ask for the percentage; 55 is set so that the summary after the run can be
  // recognized by it.
  Configuration c = installed(f, [](Configuration& c) { c.scrollPercent = 55; });
  f.script.then("Gabbler Setup", downs(7))
      .then("", {enter})
      .then("Number of chats to select from", {enter})
      .then("Maximum number of simultaneous chatters", {enter})
      .then("Path to .CHT files", {"/elsewhere", escape});
  EXPECT_EQ(f.run(), 0);
  EXPECT_TRUE(f.script.finished());
  EXPECT_EQ(storedAndAccepted(f), c);  // the old directory stays
  // The .CHT files were not there before the run either. In an existing installation their absence
  // is no reason to make them; changed settings are.
  EXPECT_FALSE(f.dir.exists("CHATS.CHT")) << "same sizes: nothing to regenerate";
  EXPECT_TRUE(test::screenShows(f.console, " Scroll-percentage is 55, No special chars defined"));
}

// The counterpart of the test above: both sizes were confirmed with Enter before the Escape, so
// they are stored and the files are made to match, although the path question was abandoned.
TEST(SetupPages, EscapeAfterNewSizesStillMakesFilesOfThoseSizes) {
  SetupFixture f;
  Configuration c = installed(f);
  f.script.then("Gabbler Setup", downs(7))
      .then("", {enter})
      .then("Number of chats to select from", answer("1"))
      .then("Maximum number of simultaneous chatters", answer("2"))
      .then("Path to .CHT files", {escape});
  EXPECT_EQ(f.run(), 0);
  c.chatsToSelect = c.chatCount = 1;
  c.maxChatters = 2;
  EXPECT_EQ(storedAndAccepted(f), c);
  EXPECT_EQ(f.dir.read("CHATS.CHT").size(), 755u);
  EXPECT_EQ(f.dir.read("CHATSTXT.CHT").size(), 504u);
}

// Calls the page function directly on a prepared Setup, without the menu, so the results are read
// from s.config and not from the stored file.
TEST(SetupPages, NumericFieldsAskAgainWithTheWrongAnswerShown) {
  SetupFixture f;
  Configuration c = installed(f);
  gabbler::Setup s = f.pageSetup(c);
  auto fieldShows = [&](int row, const std::string& text) {
    // `row` and `text` are copied because they are parameters of the outer lambda and gone by the
    // time the script runs the check; `f` outlives the script and can be held by reference.
    return [&f, row, text] { EXPECT_EQ(trimRight(f.console.rowText(row).substr(34, 3)), text); };
  };
  // The code must lie from 32 to 255, so 31 and 256 are each refused just outside it and stay
  // visible while the question is repeated. The percentage refuses 0, -5 and 101, and the screen
  // lines refuse 11, one below their minimum of 12.
  f.script.then("Horizontal-line ascii-code", answer("31"))
      .check(fieldShows(12, "31"))
      .then("Horizontal-line ascii-code", answer("256"))
      .check(fieldShows(12, "256"))
      .then("Horizontal-line ascii-code", answer(""))
      .then("Horizontal-line ascii-code", answer("45"))
      .then("Percentage", answer("0"))
      .then("Percentage", answer("-5"))
      .then("Percentage", answer("101"))
      .then("Percentage", answer("5.9"))
      .then("Default number of screenlines", answer(""))
      .then("Default number of screenlines", answer("11"))
      .then("Default number of screenlines", answer("30"))
      .then("Use different textcolors per user", answer(""));
  displayOptionsPage(s);
  EXPECT_TRUE(f.script.finished());
  EXPECT_EQ(s.config.separatorChar, 45);
  // "5.9" is accepted, with the decimals cut off and not rounded up to 6.
  EXPECT_EQ(s.config.scrollPercent, 5);
  EXPECT_EQ(s.config.screenLines, 30);
  EXPECT_EQ(s.config.multiColor, 0);
}

// A prompt that appears twice in a row marks a refused first answer: a negative time-out, an empty
// log file name, log mode 3 and a buffer of 16. The spy directory is asked for because spy mode
// was answered with 1.
TEST(SetupPages, VariousOptionsZonesAndRules) {
  SetupFixture f;
  gabbler::Setup s = f.pageSetup(installed(f));
  f.script.then("Inactivity time-out", answer("-5"))
      .then("Inactivity time-out", answer(""))  // empty means 0
      .then("Logfile for Gabbler", answer(""))
      .then("Logfile for Gabbler", answer("/var/log/gabbler*N.log"))
      .then("Logmode", answer("3"))
      .then("Logmode", answer("2"))
      .then("Tempdirectory for Gabbler", answer("/var/tmp/gb"))
      .then("Subject if user doesn't give one", answer("Just chatting"))
      .then("Use Handles", answer("1"))
      .then("First CharZone", answer("129"))
      .then(" to Ascii", answer("144"))
      .then("Second CharZone", answer("0"))
      .then(" to Ascii", answer("999"))
      .then("QuickType Buffermax", answer("16"))
      .then("QuickType Buffermax", answer("15"))
      .then("Enable Spy-Mode", answer("1"))
      .then("Directory for Spyfiles", answer("spy"))
      .then("Directory for GBSTAT.DAT", answer(""));
  variousOptionsPage(s);
  EXPECT_TRUE(f.script.finished());
  const Configuration& c = s.config;
  EXPECT_EQ(c.inactivityTimeout, 0);
  EXPECT_EQ(c.logFile, "/var/log/gabbler*N.log");
  EXPECT_EQ(c.logMode, 2);
  EXPECT_EQ(c.tempDir, "/var/tmp/gb/");
  EXPECT_EQ(c.defaultSubject, "Just chatting");
  EXPECT_EQ(c.useHandles, 1);
  // The stored limits lie just outside the zone: typed as 129 to 144, it is kept as 128 and 145,
  // so a character belongs to it when it is strictly between them.
  EXPECT_EQ(c.charZone1Below, 128);
  EXPECT_EQ(c.charZone1Above, 145);
  // At the ends the values are held in range: a lower limit of 0 stays 0 instead of becoming -1,
  // and 999 is cut to 255 and then stored as 256.
  EXPECT_EQ(c.charZone2Below, 0);
  EXPECT_EQ(c.charZone2Above, 256);
  EXPECT_EQ(c.quickTypeBuffer, 15);
  EXPECT_EQ(c.spyMode, 1);
  EXPECT_EQ(c.spyDir, "spy/");
  EXPECT_EQ(c.statsDir, "");
}

// Unlike the numeric fields, a time that cannot be used is not asked again. It is replaced by the
// widest value for its side, "00:00" for the start and "24:00" for the end.
TEST(SetupPages, PagingTimesOutOfRangeBecomeTheBounds) {
  SetupFixture f;
  gabbler::Setup s = f.pageSetup(installed(f, [](Configuration& c) { c.bbsType = 1; }));
  // "25:00" lies past the end of the day. "9:00" lacks its leading zero and is not taken as nine
  // o'clock, so Sunday ends up as 00:00 to 24:00. Monday's times and both limits on Tuesday are
  // valid and kept.
  f.script.then("Allow users to page you", answer("1"))
      .then("on Sunday", answer("25:00"))
      .then(" until ", answer("9:00"))
      .then("on Monday", answer("08:30"))
      .then(" until ", answer("23:30"))
      .then("on Tuesday", answer("00:00"))
      .then(" until ", answer("24:00"));
  // Wednesday to Saturday keep their times. The index is the one used for pageHours, where 0 is
  // Sunday.
  for (int day = 3; day < 7; ++day) f.script.then("Paging allowed from", {enter}).then(" until ", {enter});
  f.script.then("Do you want to shell to dos when paging", answer("1"))
      .then("Shell : ", answer("aplay -q *S"))
      .then("Path & File or Directory", answer("/usr/share/sounds"))
      .then("Are you going to be away", answer("1"))
      .then("Message to Pager", answer(""))
      .then("Message to Pager", answer("Back on Monday, "))
      .then("Shell-7 from text", answer("gabbler /P*P /#B"));
  pagingPage(s);
  EXPECT_TRUE(f.script.finished());
  const Configuration& c = s.config;
  EXPECT_EQ(c.pageHours[0].from, "00:00");
  EXPECT_EQ(c.pageHours[0].until, "24:00");
  EXPECT_EQ(c.pageHours[1].from, "08:30");
  EXPECT_EQ(c.pageHours[1].until, "23:30");
  EXPECT_EQ(c.pageHours[2].from, "00:00");
  EXPECT_EQ(c.pageHours[2].until, "24:00");
  EXPECT_EQ(c.pageHours[3].from, "09:00");
  EXPECT_EQ(c.pageShellEnabled, 1);
  EXPECT_EQ(c.pageShellCommand, "aplay -q *S");  // the case of a command is kept
  // The name has no dot, so it is taken for a directory and gets a slash at the end.
  EXPECT_EQ(c.pageTunePath, "/usr/share/sounds/");
  EXPECT_EQ(c.holidayMode, 1);
  // The blank typed after the comma is trimmed; an empty message had been refused before it.
  EXPECT_EQ(c.holidayMessage, "Back on Monday,");
  EXPECT_EQ(c.forceShellCommand, "gabbler /P*P /#B");
}

// The same answers are given for three BBS types. Types 2 and 3 do not go with message base type
// 1, so there the permission to write is taken back after the page, while the other answers are
// stored.
TEST(SetupPages, MessageWritingIsSwitchedOffForMaximusAndOpusWithHudson) {
  for (int16_t type : {1, 2, 3}) {
    SetupFixture f;
    Configuration c = installed(f, nullptr);
    c.bbsType = type;
    // The type comes from the loop and cannot reach a lambda without captures, so the changed copy
    // is written over the file that installed() made.
    ASSERT_EQ(writeConfiguration(f.posixFiles, f.dir.path(), c), 0);
    f.script.then("Gabbler Setup", downs(4))
        .then("", {enter})
        .then("Allow users to write msgs", answer("1"))
        .then("Type of Messagebase", answer("1"))
        .then("Number of Msgarea to use", answer("0"))
        .then("Number of Msgarea to use", answer("12"))
        .then("Path to your MessageBase", answer("/bbs/msgbase"))
        .then("Name to address 'sysop' messages to", answer(""))
        .then("Name to address 'sysop' messages to", answer("Joe Sysop"))
        .then("Gabbler Setup", {escape});
    EXPECT_EQ(f.run(), 0) << type;
    EXPECT_TRUE(f.script.finished());
    const Configuration stored = storedAndAccepted(f);
    // The user answered 1 to the permission in all three rounds; for types 2 and 3 it must still
    // be 0.
    EXPECT_EQ(stored.messageWritingAllowed, type == 1 ? 1 : 0) << type;
    EXPECT_EQ(stored.messageBaseType, 1);
    EXPECT_EQ(stored.messageArea, 12);
    EXPECT_EQ(stored.messageBasePath, "/bbs/msgbase/");
    EXPECT_EQ(stored.sysopName, "Joe Sysop");
  }
}

// With message base type 0 the questions for the area and the path are left out. The sysop's name
// comes next, on a cleared screen, which the check proves by the vanished prompt.
TEST(SetupPages, MessageWritingWithoutABaseAsksTheSysopNameOnANewScreen) {
  SetupFixture f;
  gabbler::Setup s = f.pageSetup(installed(f));
  f.script.then("Allow users to write msgs", answer("1"))
      .then("Type of Messagebase", answer("0"))
      .check([&] { EXPECT_FALSE(test::screenShows(f.console, "Type of Messagebase")); })
      .then("Name to address 'sysop' messages to", {enter});
  messageWritingPage(s);
  EXPECT_TRUE(f.script.finished());
}

TEST(SetupPages, BbsTypeOtherThanRemoteAccessSkipsItsQuestions) {
  // A case lists the prompts expected after the type has been entered. An empty list means that
  // the page ends right there.
  struct Case {
    int16_t type;
    std::vector<std::string> prompts;  // after the type
  };
  const Case cases[] = {
      {2, {}},
      {4, {"What is your Common directory for all nodes?", "USERDOES.N file should say"}},
  };
  for (const Case& c : cases) {
    SetupFixture f;
    gabbler::Setup s = f.pageSetup(installed(f));
    f.script.then("Name of your BBS", {enter}).then("What BBS do you use", answer(std::to_string(c.type)));
    for (const std::string& prompt : c.prompts) f.script.then(prompt, {enter});
    bbsPage(s);
    EXPECT_TRUE(f.script.finished()) << c.type;
    EXPECT_EQ(s.config.bbsType, c.type);
  }
  // Security levels: the questions about other lines are Remote Access only.
  SetupFixture f;
  gabbler::Setup s = f.pageSetup(installed(f));
  // The first two answers are refused and 99999, the highest level, is taken. The three remaining
  // levels complete the page, so finished() also shows that no question about other lines came
  // between them.
  f.script.then("Sysop Securitylevel", answer(""))
      .then("Sysop Securitylevel", answer("-1"))
      .then("Sysop Securitylevel", answer("99999"))
      .then("prvt one-liner", answer("10"))
      .then("saving local messages", answer("20"))
      .then("turning chat Private", answer("30"));
  securityLevelsPage(s);
  EXPECT_TRUE(f.script.finished());
  EXPECT_EQ(s.config.sysopLevel, 99999);
  EXPECT_EQ(s.config.levelPrivateChat, 30);
}

// Two kinds of text are told apart: paths and commands keep their letters as typed, as in
// "GbFiles.ctl", while the drive list "l m" is stored as "L M".
TEST(SetupPages, DownloadingKeepsCommandCaseAndUpperCasesDrives) {
  SetupFixture f;
  gabbler::Setup s = f.pageSetup(installed(f, [](Configuration& c) { c.bbsType = 4; }));
  f.script.then("Allow users to download during chats", answer("1"))
      .then("Specify path and name of GBFILES.CTL alike", answer("/bbs/GbFiles.ctl"))
      .then("Yes, check flags", answer("1"))
      .then("Yes, KB-Ratios used", answer(""))
      .then("Yes, FL-Ratios used", answer("1"))
      .then("Directory where TAGFiles are", answer(""))
      .then("Drive's to copy files first", answer("l m"))
      .then("BannerShell", answer("/usr/local/bin/banner *F"));
  downloadingPage(s);
  EXPECT_TRUE(f.script.finished());
  const Configuration& c = s.config;
  EXPECT_EQ(c.filesControlPath, "/bbs/GbFiles.ctl");
  EXPECT_EQ(c.checkFileFlags, 1);
  EXPECT_EQ(c.useKbRatio, 0);
  EXPECT_EQ(c.useFileRatio, 1);
  EXPECT_EQ(c.tagFileDir, "");
  EXPECT_EQ(c.copyDrives, "L M");
  EXPECT_EQ(c.bannerShellCommand, "/usr/local/bin/banner *F");
}

}  // namespace
}  // namespace gabbler

namespace gabbler {
namespace {

// Files on a file system without working locks.
struct NoLockFiles : platform::PosixFiles {
  // Says for any path that locks do not work, which triggers the sharing warning; the other
  // operations remain those of PosixFiles.
  bool locksWork(const std::string&) override { return false; }
};

// Runs the same broken installation with and without /N. The four directory warnings must come in
// the same order both times, and the switch may remove nothing but the sharing message.
TEST(SetupSummary, WarningsInTheirOrderAndTheSharingCheckSwitchedOffByN) {
  for (const char* tail : {"/?", "/? /n"}) {
    test::SetupFixture f;
    NoLockFiles files;
    // The fixture holds a pointer to this object, so it has to be set before run() and the object
    // must live until the run is over.
    f.files = &files;
    installed(f, [](Configuration& c) {
      c.bbsType = 1;
      c.semaphoreDir = "/nonexistent/sem/";
      c.spyDir = "/nonexistent/spy/";
      c.messageWritingAllowed = 1;
      c.messageBaseType = 1;
      c.messageBasePath = "/nonexistent/msg/";
      c.tempDir = "";  // the current directory exists
    });
    EXPECT_EQ(f.run(tail), 0);
    const auto& lines = f.console.lines;
    // The last line of the help text marks where the warnings begin. The assertion that follows is
    // needed because after + 1 would be invalid if the line were not found.
    auto after = std::find(lines.begin(), lines.end(), "             /Sfilename to generate statsfile");
    ASSERT_NE(after, lines.end());
    const std::vector<std::string> warnings(after + 1, lines.end());
    // Each warning is preceded by an empty line. The TAGFiles directory was not changed above; its
    // installed value simply does not exist in the fixture.
    std::vector<std::string> expected = {
        "", " ! Semaphore directory /nonexistent/sem/ not found",
        "", " ! Directory for TAGFiles " + f.dir.path() + "BBS/BBSTAGFL/ not found",
        "", " ! Directory for SPYFiles /nonexistent/spy/ not found",
        "", " ! Messagebase directory /nonexistent/msg/ not found"};
    // One side is made a std::string because comparing two char pointers would compare addresses
    // and not the text.
    if (tail == std::string("/?")) {
      expected.insert(expected.end(),
                      {"", " ! SHARE support not detected, make sure no conflicts can arise. This might",
                       " ! be normal under DRDOS and Novell Netware, to get rid of this msg use /N"});
    }
    EXPECT_EQ(warnings, expected)
        << tail;
  }
}

}  // namespace
}  // namespace gabbler

namespace gabbler {
namespace {

TEST(SetupSummary, CountsTheMacrosOfTheMacroFile) {
  struct Case {
    std::string file;
    const char* row;
  };
  // The explicit length keeps the zero byte, at which a plain literal would end. The count is in
  // the first two bytes, low byte first, so 03 00 means 3 and the bytes behind it do not matter.
  const Case cases[] = {{std::string("\x03\x00", 2) + "rest", " Macros are enabled, 3 defined, Handles are used"},
                        {"", " Macros are enabled, 0 defined, Handles are used"}};
  for (const Case& c : cases) {
    test::SetupFixture f;
    // The lambda's own `c` hides the loop's. Macros and handles are switched on because the
    // expected row names both.
    installed(f, [](Configuration& c) {
      c.macrosEnabled = 1;
      c.useHandles = 1;
      c.bbsType = 3;
    });
    f.dir.write("GABBLER.MCD", c.file);
    EXPECT_EQ(f.run("/?"), 0);
    EXPECT_TRUE(test::screenShows(f.console, c.row)) << test::screenText(f.console);
  }
}

}  // namespace
}  // namespace gabbler
