// The setup's macro menu driven in-process by a scripted sysop: the editor's rules and
// refusals, the delete screen, the export, a damaged file, and the bytes written.
#include <gtest/gtest.h>

#include <unistd.h>

#include "common/macro_file.hpp"
#include "common/text.hpp"
#include "setup/macro_menu.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using namespace test::keys;
using test::KeyRuns;
using test::SetupFixture;

// Plays a scripted sysop against macroMenu and checks the screen, the Setup and the bytes of
// GABBLER.MCD. A test stores macros in the file, queues steps that wait for a text on the screen
// or go on at once, and then calls run(), during which they play. macrosRead tells the menu that
// the file was already read, so a test that changes the file between runs clears it first. The
// items stand in the order toggle, edit, delete, export, and the counts of down keys rely on that.
const std::string tab = "\t";
// An extended key is two bytes, zero and the scan code. The zero is built by count because a C
// string literal would end at it. 59 is F1, 81 Page Down and 133 F11.
std::string ext(int scan) { return std::string(1, '\0') + char(scan); }

struct MacroMenu : testing::Test {
  SetupFixture f;
  // Made from f, so it must be declared after it: members are initialized in the order of their
  // declaration.
  gabbler::Setup s = f.pageSetup(test::installConfiguration(f.dir.path()));
  // Row 24 without its first two columns, trailing blanks cut off.
  std::string status() { return trimRight(f.console.rowText(24).substr(2, 76)); }
  // Runs the menu; gives the exit status when the setup ended inside it, -1 otherwise.
  int run() {
    try {
      macroMenu(s);
    } catch (const SetupExit& e) {
      return e.status;
    }
    return -1;
  }
  std::string file() { return f.dir.read("GABBLER.MCD"); }
  void store(const std::vector<Macro>& macros) {
    // A failed ASSERT in a helper leaves only the helper; the test itself would go on with the
    // file missing.
    ASSERT_EQ(writeMacroFile(f.posixFiles, f.dir.path(), macros), 0);
  }
};

const KeyRuns addEdit = {down, enter};
const KeyRuns leave = {escape};

// The stored ABC sets up three refusals or warnings in turn: AB is part of it, ABCD contains it,
// and ABC itself is a redefinition. Keys of a macro are turned into capitals, while the
// replacement keeps its case and takes Enter as a carriage return, so TAB has to finish it.
TEST_F(MacroMenu, AddRedefineAndTheRulesOfTheEditor) {
  store({{"ABC", "alphabet"}});
  f.script.then("Check the manual for full details on macro's", addEdit)
      .then("MACRO   : _", {"ab"})
      .check([&] {
        EXPECT_EQ(trimRight(f.console.rowText(6).substr(2, 20)), "MACRO   : AB_");
        EXPECT_EQ(trimRight(f.console.rowText(8).substr(2, 20)), "HEX     : 4142_");
        EXPECT_EQ(trimRight(f.console.rowText(12).substr(2, 30)), "LAST KEY: B");
      })
      .then("", {tab})
      .check([&] { EXPECT_EQ(status(), partOfAnotherText); })
      .then("", {"x"})  // any key
      .then("Press TAB again to exit", {enter})
      .then("MACRO   : _", {"abcd", tab})
      .check([&] { EXPECT_EQ(status(), containsAnotherText); })
      .then("", {"x"})
      .then("Press TAB again to exit", {enter})
      .then("MACRO   : _", {"abc", tab})
      .check([&] { EXPECT_EQ(status(), "You are redefining the replacement text for macro 1, TAB to finish"); })
      .then("", {"Alpha Bet", enter, tab})
      .then("Press TAB again to exit", {enter})
      // A new macro of a function key and a letter, with a key taken back.
      .then("MACRO   : _", {ext(59), "q", backspace, "w", tab})
      .check([&] {
        // F1 takes one place on the screen but two bytes in the key, which the HEX line shows as
        // 00 3B. Backspace removed the Q, so only W (57) follows.
        EXPECT_EQ(f.console.rowText(6).substr(12, 8), "\xFEW_     ");
        EXPECT_EQ(f.console.rowText(8).substr(12, 8), "003B57_ ");
        EXPECT_EQ(status(), "Enter text macro should be replaced with, use TAB to finish");
      })
      .then("", {"bye", ext(133), tab})
      .check([&] { EXPECT_EQ(trimRight(f.console.rowText(12).substr(2, 30)), "LAST KEY: [F11]"); })
      .then("Press TAB again to exit", {enter})
      // 29 bytes and an extended key make 31; the next key is ignored.
      .then("MACRO   : _", {std::string(29, 'k'), ext(60), "z", tab, "long", tab})
      .then("Press TAB again to exit", {tab})
      .then("Check the manual", leave);
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(f.script.finished());
  const std::vector<Macro> expected = {{"ABC", "Alpha Bet\r"},
                                       {ext(59) + "W", "bye" + ext(133)},
                                       {std::string(29, 'K') + ext(60), "long"}};
  EXPECT_EQ(file(), encodeMacroFile(expected));
  EXPECT_FALSE(f.dir.exists("GABBLER.$M$"));
}

TEST_F(MacroMenu, AnEmptyReplacementOrOneEndingInTildeRemovesTheMacro) {
  store({{"ONE", "1"}, {"TWO", "2"}, {"SIX", "6"}});
  f.script.then("Check the manual", addEdit)
      .then("MACRO   : _", {"one", tab, tab})  // empty: removed
      .then("Press TAB again to exit", {enter})
      .then("MACRO   : _", {"new", tab, "x~", tab})  // never added
      .then("Press TAB again to exit", {enter})
      .then("MACRO   : _", {"y", tab, "ok", tab})
      .then("Press TAB again to exit", {enter})
      .then("MACRO   : _", {tab})  // an empty key: nothing happens
      .then("Press TAB again to exit", {"q", tab})
      .then("Check the manual", leave);
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(file(), encodeMacroFile({{"SIX", "6"}, {"TWO", "2"}, {"Y", "ok"}}));
  // The list in memory must agree with the saved file: ONE is gone, NEW was not added, Y was.
  EXPECT_EQ(s.macros.size(), 3u);
}

// Without macros the delete and export items do nothing and the menu stays. The status line then
// shows the help text of the export item, where the bar ended up, and no macro file is created.
// The toggle changes the configuration in the Setup.
TEST_F(MacroMenu, TheToggleAndNothingToDeleteOrExport) {
  f.script.then("Macros (Disabled)", {enter})
      .check([&] { EXPECT_TRUE(test::screenShows(f.console, "Macros (Enabled)")); })
      .then("", {down, down, enter, down, enter})  // delete and export with no macros
      .check([&] { EXPECT_EQ(status(), "Write all macros in a readable format to MACROS.ASC in current dir."); })
      .then("", {escape});
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(s.escapePressed);
  EXPECT_EQ(s.config.macrosEnabled, 1);
  EXPECT_FALSE(f.dir.exists("GABBLER.MCD"));
}

TEST_F(MacroMenu, DeleteScreenSavesWithQAndDropsWithEscape) {
  store({{"AA", "first"}, {"BB", "second"}, {"CC", "third"}, {"DD", "fourth"}});
  const KeyRuns deleteItem = {down, down, enter};
  f.script.then("Check the manual", deleteItem)
      .then("NR    : 1", {enter})  // AA goes, DD takes its place; on to number 2
      .check([&] {
        // The three blanks after the number are compared too, so leftovers of an earlier entry
        // would show.
        EXPECT_EQ(f.console.rowText(10).substr(1, 12), "NR    : 2   ");
        EXPECT_EQ(trimRight(f.console.rowText(12).substr(1, 30)), "MACRO : BB");
        EXPECT_EQ(trimRight(f.console.rowText(14).substr(1, 30)), "REPL  : second");
      })
      .then("", {up})
      .check([&] { EXPECT_EQ(trimRight(f.console.rowText(12).substr(1, 30)), "MACRO : DD"); })
      .then("", {escape})  // dropped: the file again
      .then("Check the manual", {enter})
      .then("NR    : 1", {ext(81), enter})  // Page Down stops at the last entry
      .check([&] { EXPECT_EQ(trimRight(f.console.rowText(12).substr(1, 30)), "MACRO : CC"); })
      .then("", {"q"})
      .then("Check the manual", leave);
  EXPECT_EQ(run(), -1);
  // The first visit was dropped, so AA is back. In the second, Page Down went to entry 4, Enter
  // removed DD, the screen fell back to CC as the new last entry, and Q saved the three that
  // remain.
  EXPECT_EQ(file(), encodeMacroFile({{"AA", "first"}, {"BB", "second"}, {"CC", "third"}}));
}

// The export goes to the current directory, which belongs to the whole process, so the test moves
// into its own and returns before it checks the result of run(). A failed check in between would
// leave later tests in the wrong directory.
TEST_F(MacroMenu, ExportWritesMacrosAscInTheCurrentDirectory) {
  store({{ext(59), "Hi there\r"}, {"BRB", "be right back"}});
  test::TempDir work;
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  f.script.then("Check the manual", {down, down, down, enter}).then("Check the manual", {escape});
  const int status = run();
  ASSERT_EQ(chdir(before), 0);
  EXPECT_EQ(status, -1);
  // The key column is 35 wide: "[F1]" is 4 characters and 31 blanks, "BRB" 3 and 32. Blanks and
  // Enter inside a replacement are written as names, so each macro stays on one line.
  EXPECT_EQ(work.read("MACROS.ASC"), "[F1]" + std::string(31, ' ') + "Hi[SPC]there[ENTER]\r\n" + "BRB" +
                                         std::string(32, ' ') + "be[SPC]right[SPC]back\r\n");
  EXPECT_FALSE(f.dir.exists("MACROS.ASC"));
}

TEST_F(MacroMenu, ADamagedFileIsSaidAndANewSetOffered) {
  const std::string damaged = std::string("\x02\x00\x01\x00\x00\x00\x00\x01x", 9);
  for (const std::string& answer : {std::string("n"), std::string("y")}) {
    SCOPED_TRACE(answer);
    MacroMenu& t = *this;
    // Both rounds share one Setup, so the menu must be made to read the file again.
    t.s.macrosRead = false;
    t.f.dir.write("GABBLER.MCD", damaged);
    test::ScriptedKeys& script = t.f.script;
    script.then("Not a valid macrofile, please delete it", {answer});
    // After "y" the menu goes on with an empty set. The last TAB answers the question whether to
    // exit, and saving replaces the damaged file.
    if (answer == "y") script.then("Check the manual", addEdit).then("MACRO   : _", {"q", tab, "new", tab, tab})
                                .then("Check the manual", leave);
    const int status = run();
    if (answer == "n") {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(file(), damaged);  // untouched
    } else {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(file(), encodeMacroFile({{"Q", "new"}}));
    }
  }
}

TEST_F(MacroMenu, EveryKindOfDamageIsSaidAndTheFileKept) {
  // Six header bytes, the count first with its low byte in front. After them an entry is the
  // length of the key, the length of the replacement, then both texts: "\x01\x01" "Aa" maps A to
  // a.
  auto header = [](int count) {
    std::string h;
    for (int v : {count & 0xFF, (count >> 8) & 0xFF, 2, 0, 0, 0}) h += char(v);
    return h;
  };
  std::string junk(1 << 20, '\0');
  uint32_t x = 77;
  // A generator with a fixed seed gives the same garbage in every run, so a failure can be
  // repeated. The unsigned 32-bit arithmetic wraps by definition.
  for (char& c : junk) c = char((x = x * 1103515245 + 12345) >> 16);
  const std::vector<std::string> images = {
      header(2) + "\x01\x01" "A",                                // short
      header(2) + std::string("\x00\x01", 2) + "x\x01\x01" "Bb", // a zero length
      header(2) + "\x01\x01" "Aa\x01\x05" "Bb",                  // a length past the end
      header(5) + "\x01\x01" "Aa\x01\x01" "Bb",                  // a count larger than the file
      header(2) + "\x01\x01" "Bb\x01\x01" "Aa",                  // unsorted keys
      junk,                                                      // 1 MB of garbage
  };
  for (const std::string& damaged : images) {
    SCOPED_TRACE(damaged.size());
    s.macrosRead = false;
    f.dir.write("GABBLER.MCD", damaged);
    f.script.then("Not a valid macrofile, please delete it", {"n"});
    // The answer "n" ends the setup with status 1, whichever way the file is damaged.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(file(), damaged);
  }
}

}  // namespace
}  // namespace gabbler
