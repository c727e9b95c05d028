// The real gbsetup on a pseudo terminal: the curses console draws the menus, decodes the
// keys the terminal sends and leaves the summary readable when the program ends.
#include <gtest/gtest.h>

#include "common/configuration.hpp"
#include "platform/posix_files.hpp"
#include "setup/exchange_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler {
namespace {

TEST(SetupTerminal, FirstRunGoesStraightToTheBbsPage) {
  for (const char* term : {"xterm", "ansi"}) {
    test::TempDir home;
    test::PtyProgram setup(test::buildPath("gbsetup"), {},
                           {{"GABBLER", home.path()}, {"TERM", term}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(setup.waitFor("Name of your BBS")) << term << setup.output();
    // Box characters arrive as Unicode line drawing (or as the terminal's own line set).
    if (std::string(term) == "xterm") {
      EXPECT_NE(setup.output().find("\u2500\u2500\u2500"), std::string::npos);
    }
    setup.send("Night Owl BBS\r");
    ASSERT_TRUE(setup.waitFor("What BBS do you use")) << term;
    setup.send("2\r");  // Maximus: the page ends here
    ASSERT_TRUE(setup.waitFor("Quit GBSETUP")) << term;
    setup.send("\x1b[A");  // Cursor Up on the first item selects Quit
    ASSERT_TRUE(setup.waitFor("Goodbye ;-(")) << term;
    setup.send("\r");
    EXPECT_EQ(setup.waitExit(), 0) << term << setup.output();

    Configuration expected = defaultConfiguration(home.path());
    expected.bbsName = "Night Owl BBS";
    expected.bbsType = 2;
    EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(expected)) << term;
    for (const auto& image : exchangeFileImages(expected)) EXPECT_EQ(home.read(image.name), image.bytes);
    EXPECT_NE(setup.output().find("BBS is Night Owl BBS  [MAXIMUS]"), std::string::npos) << term;
  }
}

TEST(SetupTerminal, EscapeLeavesTheMenuLikeQuit) {
  test::TempDir home;
  Configuration c = defaultConfiguration(home.path());
  c.bbsType = 5;
  c.bbsName = "Quick";
  platform::PosixFiles files;
  ASSERT_EQ(writeConfiguration(files, home.path(), c), 0);
  test::PtyProgram setup(test::buildPath("gbsetup"), {},
                         {{"GABBLER", home.path()}, {"TERM", "xterm"}, {"LANG", "C.UTF-8"}});
  ASSERT_TRUE(setup.waitFor("Quit GBSETUP")) << setup.output();
  setup.send("\x1b");  // a lone ESC, told from a key sequence by the pause after it
  EXPECT_EQ(setup.waitExit(), 0) << setup.output();
  EXPECT_NE(setup.output().find("Settings for Gabbler V2.51"), std::string::npos);
  EXPECT_EQ(home.read("GABBLER.DAT"), encodeConfiguration(c));
}

}  // namespace
}  // namespace gabbler
