// Macros end to end: the real gbsetup on a pseudo terminal makes the macro file (add,
// redefine, delete, export) and the real doors expand them while callers type: the other
// member sees the replacement, never the key that completed the macro. A damaged macro
// file ends the door at start-up and stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/configuration.hpp"
#include "common/macro_file.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/door_processes.hpp"
#include "tests/support/setup_fixture.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using caller::ScreenModel;
using test::TempDir;

constexpr int waitMs = 30000;

std::string ext(int scan) { return std::string(1, '\0') + char(scan); }

testing::AssertionResult waitShown(Caller& c, const std::string& text) {
  if (c.waitFor(text, waitMs)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "not shown: \"" << text << "\"\n" << c.screen().dump();
}

// Cursor keys as the terminal sends them in the cursor mode the program has set.
std::string cursorKey(const Caller& c, char letter) {
  const size_t on = c.raw().rfind("\x1b[?1h");
  const size_t off = c.raw().rfind("\x1b[?1l");
  const bool application = on != std::string::npos && (off == std::string::npos || off < on);
  return std::string("\x1b") + (application ? 'O' : '[') + letter;
}

// Row of the highlighted item of the menu on screen (main or macro menu), 0 for none.
int selectedRow(const ScreenModel& s) {
  for (int row = 9; row <= 19; ++row)
    if (s.textAt(row, 20, 4) == " >> ") return row;
  return 0;
}

// Moves the highlight down to the item on `row` and presses Enter.
testing::AssertionResult choose(Caller& c, int row) {
  if (!c.waitUntil([](const ScreenModel& s) { return selectedRow(s) != 0; }, waitMs))
    return testing::AssertionFailure() << "no menu\n" << c.screen().dump();
  while (selectedRow(c.screen()) != row) {
    const int next = selectedRow(c.screen()) + 1;
    if (!c.send(cursorKey(c, 'B')) ||
        !c.waitUntil([&](const ScreenModel& s) { return selectedRow(s) == next || next > 19; }, waitMs))
      return testing::AssertionFailure() << "the highlight did not move\n" << c.screen().dump();
    if (next > 19) return testing::AssertionFailure() << "no row " << row << "\n" << c.screen().dump();
  }
  c.type("\r");
  return testing::AssertionSuccess();
}

const std::string macroMenuTitle = "Check the manual for full details on macro's";
constexpr int toggleRow = 9, addEditRow = 10, deleteRow = 11, exportRow = 12, backRow = 13;
constexpr int macroItemRow = 15, quitRow = 19;

TEST(MacrosEndToEnd, TheSetupMakesTheFileAndTheDoorExpandsIt) {
  TempDir home, work;
  test::installChats(home);
  Caller c(50, 80);
  caller::StartOptions o;
  o.program = test::buildPath("gbsetup");
  o.env = caller::ansiTerminalEnvironment();
  o.env["GABBLER"] = home.path();
  o.workingDir = work.path();
  o.rawTerminal = false;
  c.screen().utf8 = true;
  ASSERT_TRUE(c.start(o)) << c.error();

  ASSERT_TRUE(choose(c, macroItemRow));
  // The macro menu drawn whole: its title and its first item highlighted.
  ASSERT_TRUE(c.waitUntil(
      [](const ScreenModel& s) { return s.contains(macroMenuTitle) && selectedRow(s) == toggleRow; }, waitMs))
      << c.screen().dump();
  ASSERT_TRUE(choose(c, toggleRow));
  ASSERT_TRUE(waitShown(c, "Macros (Enabled)"));
  // Add three, with a function key in one of them.
  ASSERT_TRUE(choose(c, addEditRow));
  ASSERT_TRUE(waitShown(c, "Enter the Macro, use TAB to finish"));
  c.type("hi\t");
  ASSERT_TRUE(waitShown(c, "Enter text macro should be replaced with"));
  c.type("Hello there\t");
  ASSERT_TRUE(waitShown(c, "Press TAB again to exit"));
  c.type("\r");
  ASSERT_TRUE(waitShown(c, "Enter the Macro, use TAB to finish"));
  c.send("\x1bOP");  // F1
  ASSERT_TRUE(waitShown(c, "LAST KEY: [F1]"));
  c.type("\tbye\r\t");
  ASSERT_TRUE(waitShown(c, "Press TAB again to exit"));
  c.type("\r");
  ASSERT_TRUE(waitShown(c, "Enter the Macro, use TAB to finish"));
  c.type("brb\tbe right back\t");
  ASSERT_TRUE(waitShown(c, "Press TAB again to exit"));
  c.type("\t");
  ASSERT_TRUE(waitShown(c, "you defined 3 macro's"));
  EXPECT_EQ(home.read("GABBLER.MCD"),
            encodeMacroFile({{"HI", "Hello there"}, {ext(59), "bye\r"}, {"BRB", "be right back"}}));

  // Redefine one.
  ASSERT_TRUE(choose(c, addEditRow));
  ASSERT_TRUE(waitShown(c, "Enter the Macro, use TAB to finish"));
  c.type("hi\t");
  ASSERT_TRUE(waitShown(c, "You are redefining the replacement text for macro 3, TAB to finish"));
  c.type("Hi all\t");
  ASSERT_TRUE(waitShown(c, "Press TAB again to exit"));
  c.type("\t");
  ASSERT_TRUE(waitShown(c, macroMenuTitle));

  // Delete the first (F1): the last moves into its place.
  ASSERT_TRUE(choose(c, deleteRow));
  ASSERT_TRUE(waitShown(c, "REPL  : bye[ENTER]"));
  c.type("\r");
  ASSERT_TRUE(waitShown(c, "REPL  : be[SPC]right[SPC]back"));
  c.type("q");
  ASSERT_TRUE(waitShown(c, macroMenuTitle));
  const std::string expectedFile = encodeMacroFile({{"HI", "Hi all"}, {"BRB", "be right back"}});
  EXPECT_EQ(home.read("GABBLER.MCD"), expectedFile);

  // Export into the setup's current directory.
  ASSERT_TRUE(choose(c, exportRow));
  // The export draws nothing new on the screen: look for the file while reading the line.
  ASSERT_TRUE(test::waitAll({&c}, [&] { return work.exists("MACROS.ASC"); }, waitMs));
  ASSERT_TRUE(choose(c, backRow));
  // The main menu drawn whole, its macro item still highlighted.
  ASSERT_TRUE(c.waitUntil(
      [](const ScreenModel& s) { return s.contains(" Gabbler Setup ") && selectedRow(s) == macroItemRow; }, waitMs))
      << c.screen().dump();
  ASSERT_TRUE(choose(c, quitRow));
  EXPECT_EQ(c.waitExit(60000), 0) << c.screen().dump();
  EXPECT_EQ(work.read("MACROS.ASC"), "BRB" + std::string(32, ' ') + "be[SPC]right[SPC]back\r\n" + "HI" +
                                         std::string(33, ' ') + "Hi[SPC]all\r\n");
  EXPECT_EQ(test::storedAndAccepted(home.path()).macrosEnabled, 1);

  // The door loads them.
  auto ann = test::dial(home, 1, "Ann", "Lee");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(test::createChat(*ann, home, 'A', "Macros"));
  ann->type("so brb");
  ASSERT_TRUE(test::shows(*ann, "so be right back"));
  EXPECT_EQ(home.read("GABBLER.MCD"), expectedFile);
}

TEST(MacrosEndToEnd, TheOtherMemberSeesTheReplacementNeverTheCompletingKey) {
  TempDir home;
  test::installChats(home, [](Configuration& c) { c.macrosEnabled = 1; });
  platform::PosixFiles files;
  // The longest replacement the editor makes.
  const std::string longText(61, 'w');
  ASSERT_EQ(writeMacroFile(files, home.path(), {{"QZ", "quite a zebra"}, {"LONG", longText}}), 0);
  auto ann = test::dial(home, 1, "Ann", "Lee");
  auto bob = test::dial(home, 2, "Bob", "Jones");
  ASSERT_TRUE(ann && bob);
  ASSERT_TRUE(test::createChat(*ann, home, 'A', "Zoo"));
  ASSERT_TRUE(test::joinChat(*bob, home, 'A', 2));
  ASSERT_TRUE(test::shows(*ann, "BOB JONES"));
  ann->type("a qz.");
  test::Callers both = {ann.get(), bob.get()};
  // Both screens: Ann's door passes the text on before it flushes its own echo, so on a
  // loaded machine Bob may see it first.
  ASSERT_TRUE(test::waitAll(both, [&] {
    return bob->screen().contains("a quite a zebra.") && ann->screen().contains("a quite a zebra.");
  })) << bob->screen().dump() << ann->screen().dump();
  // The q went out and was taken back; the z that completed the macro never went out.
  // Bob's line carried one z only, the one of "zebra".
  EXPECT_EQ(std::count(bob->raw().begin(), bob->raw().end(), 'z'), 1) << bob->raw();
  // The longest replacement the setup makes arrives whole.
  ann->type(" long");
  ASSERT_TRUE(test::waitAll(both, [&] {
    std::string all;
    for (int row = 2; row <= 12; ++row) all += bob->screen().rowTrimmed(row);
    return all.find(longText) != std::string::npos;
  })) << bob->screen().dump() << ann->screen().dump();
}

// Words "<letter>001 " to "<letter>NNN " up to `length` bytes.
std::string numberedText(char letter, size_t length) {
  std::string text;
  for (int n = 1; text.size() < length; ++n) {
    char word[16];
    std::snprintf(word, sizeof word, "%c%03d ", letter, n);
    text += word;
  }
  text.resize(length);
  return text;
}

// The rows of Ann's window on Bob's screen, joined by blanks.
std::string annsWindow(Caller& bob) {
  std::string all;
  for (int row = 2; row <= 12; ++row) all += bob.screen().rowTrimmed(row) + " ";
  return all;
}

// Every word of `text` shown once, in order, in `shown`.
bool shownWhole(const std::string& shown, const std::string& text, char letter) {
  size_t at = 0, words = 0;
  for (size_t start = 0; start < text.size(); start = text.find(' ', start) + 1) {
    const std::string word = text.substr(start, text.find(' ', start) - start);
    const size_t found = shown.find(word, at);
    if (found == std::string::npos) return false;
    at = found + word.size();
    ++words;
    if (text.find(' ', start) == std::string::npos) break;
  }
  return size_t(std::count(shown.begin(), shown.end(), letter)) == words;
}

// Text typed much faster than the other doors read it between two writes (more than the
// 250 bytes of a text record): a replacement of 250 bytes, the longest a macro file holds
// (255), and a paste of that length arrive whole and in order in the other member's window.
TEST(MacrosEndToEnd, LongReplacementsAndAPasteArriveWholeAndInOrder) {
  TempDir home;
  test::installChats(home, [](Configuration& c) { c.macrosEnabled = 1; });
  platform::PosixFiles files;
  const std::string text250 = numberedText('k', 250), text255 = numberedText('m', 255);
  const std::string paste = numberedText('p', 255);
  ASSERT_EQ(writeMacroFile(files, home.path(), {{"QK", text250}, {"QM", text255}}), 0);
  auto ann = test::dial(home, 1, "Ann", "Lee");
  auto bob = test::dial(home, 2, "Bob", "Jones");
  ASSERT_TRUE(ann && bob);
  ASSERT_TRUE(test::createChat(*ann, home, 'A', "Long"));
  ASSERT_TRUE(test::joinChat(*bob, home, 'A', 2));
  ASSERT_TRUE(test::shows(*ann, "BOB JONES"));
  test::Callers both = {ann.get(), bob.get()};
  // Text already in Ann's record: each long text makes it shift.
  ann->type("ready\r");
  ASSERT_TRUE(test::waitAll(both, [&] { return bob->screen().contains("ready"); }));
  struct Part {
    std::string keys;
    const std::string& expected;
    char letter;
  };
  for (const Part& part : {Part{"qk", text250, 'k'}, Part{"qm", text255, 'm'}, Part{paste, paste, 'p'}}) {
    SCOPED_TRACE(part.letter);
    ann->send("\x0c");  // a clean window for each text
    ASSERT_TRUE(test::waitAll(both, [&] {
      return !bob->screen().contains("ready") && annsWindow(*bob).find_first_of("0123456789") == std::string::npos;
    })) << bob->screen().dump();
    ann->send(part.keys);  // a paste: all of it in one write
    const std::string words = part.expected.substr(0, part.expected.find_last_not_of(' ') + 1);
    const std::string lastWord = words.substr(words.rfind(' ') + 1);
    ASSERT_TRUE(test::waitAll(both, [&] { return annsWindow(*bob).find(lastWord) != std::string::npos; }))
        << bob->screen().dump();
    EXPECT_TRUE(shownWhole(annsWindow(*bob), part.expected, part.letter)) << bob->screen().dump();
  }
  bob->hangUp();
  ann->hangUp();
}

TEST(MacrosEndToEnd, ADamagedMacroFileEndsTheDoorAndStaysAsItWas) {
  TempDir home;
  test::installChats(home, [](Configuration& c) { c.macrosEnabled = 1; });
  const std::string damaged = std::string("\x02\x00\x05\x00\x00\x00\x01\x05" "Ahello", 14);
  home.write("GABBLER.MCD", damaged);
  const std::string channels = test::channels(home);
  auto ann = test::dial(home, 1, "Ann", "Lee");
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->waitExit(60000), 99) << ann->screen().dump();
  EXPECT_EQ(home.read("GABBLER.MCD"), damaged);
  EXPECT_EQ(test::channels(home), channels);
  std::string logs;
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    if (entry.path().extension() == ".LOG") logs += home.read(entry.path().filename().string());
  EXPECT_NE(logs.find("Error in GABBLER.MCD macrofile, use gbsetup or delete it"), std::string::npos) << logs;
}

}  // namespace
}  // namespace gabbler
