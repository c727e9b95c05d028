// The macro menu: macros on or off, the add/edit editor, the delete screen and the export.
#include "setup/macro_menu.hpp"

#include "common/macro_file.hpp"
#include "common/text.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "setup/macro_editor.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

constexpr int menuItems = 5;
constexpr int boxColumn = 18;
constexpr int firstItemRow = 9;
constexpr uint8_t boxAttr = attribute(colour::white, colour::cyan);

std::string itemText(const Setup& s, int item) {
  switch (item) {
    // Exactly 1 counts as enabled; another value shows as disabled, matching the toggle in
    // macroMenu.
    case 1: return std::string("Macros ") + (s.config.macrosEnabled == 1 ? "(Enabled)" : "(Disabled)");
    case 2: return "Add/Edit macros";
    case 3: return "Delete macros";
    case 4: return "Write macros to a file";
    default: return "Main menu";
  }
}

// The text is built on each call, so the macro count follows additions and deletions.
std::string itemHelp(const Setup& s, int item) {
  switch (item) {
    case 1: return "Enable/Disable macrochecking in Gabbler";
    case 2:
      return "Enter new or redefine existing macro's, you defined " + decimal(int64_t(s.macros.size())) +
             " macro's";
    case 3: return "You can also do this by editing it and leaving the replacement blank";
    case 4: return "Write all macros in a readable format to MACROS.ASC in current dir.";
    default: return "Return to main setup screen";
  }
}

// Both forms are 43 characters wide (4 + 36 + 3 and 4 + 39), so drawing one fully covers the
// other. They start two columns right of the box's edge, which leaves the border intact.
void drawItem(Setup& s, int item, bool selected) {
  const int row = firstItemRow + item - 1;
  const std::string text = padRight(itemText(s, item), 36);
  if (selected) {
    const uint8_t attr = s.colourScreen ? attribute(colour::lightGrey, colour::blue)
                                        : attribute(colour::white, colour::cyan);
    s.os.console->write(row, boxColumn + 2, " >> " + text + "<< ", attr);
  } else {
    s.os.console->write(row, boxColumn + 2, "    " + padRight(text, 39), boxAttr);
  }
}

// Paints the page from scratch: each row's frame goes down before its item, because the frame's 45
// blanks would wipe the text.
void drawMenu(Setup& s, int selection) {
  drawPageFrame(s);
  platform::Console& console = *s.os.console;
  const std::string title = " Check the manual for full details on macro's ";
  // Centres the title over 79 columns: 46 characters start in column 1 + 33 / 2 = 17.
  console.write(6, 1 + (79 - int(title.size())) / 2, title, boxAttr);
  console.write(firstItemRow - 1, boxColumn, boxTop(45), boxAttr);
  for (int item = 1; item <= menuItems; ++item) {
    console.write(firstItemRow + item - 1, boxColumn, char(179) + std::string(45, ' ') + char(179), boxAttr);
    drawItem(s, item, item == selection);
  }
  console.write(firstItemRow + menuItems, boxColumn, boxBottom(45), boxAttr);
  setColour(s, colour::white, colour::black);
  showStatusLine(s, itemHelp(s, selection));
}

// Writes MACROS.ASC in the current directory: one line per macro, in key order.
void exportMacros(Setup& s) {
  using namespace platform;
  showStatusLine(s, "Writing " + macroListName + " in the current directory");
  // This sorts the setup's own table, not a copy, so the macros stay in key order in memory
  // afterwards.
  sortMacros(s.macros);
  std::string text;
  for (const Macro& m : s.macros) text += macroListLine(m) + "\r\n";
  Handle h = noHandle;
  // An existing list is replaced as a whole, not appended to.
  int err = s.os.files->open(macroListName, Access::write, Share::denyWrite, createFile | truncateFile, h);
  if (!err) {
    err = s.os.files->write(h, 0, text.data(), text.size());
    // The handle is closed whether or not the write succeeded; `err` keeps the write's result for
    // the message below.
    s.os.files->close(h);
  }
  if (err) {
    showStatusLine(s, "Unable to write " + macroListName + " in the current directory, press any key");
    // Without this wait the menu's redraw would replace the message before it could be read.
    waitKey(s);
  }
}

}  // namespace

void macroMenu(Setup& s) {
  // The file is read on the first visit only; later visits work on the table kept in the setup
  // state, and reading again would discard what it holds.
  if (!s.macrosRead) {
    readMacros(s);
    s.macrosRead = true;
  }
  sortMacroTable(s);
  int selection = 1;
  drawMenu(s, selection);
  while (true) {
    const std::string key = waitKey(s);
    if (key == platform::extendedKey(platform::scan::down)) {
      drawItem(s, selection, false);
      // Wraps at the bottom: item 4 gives 4 % 5 + 1 = 5, item 5 gives 5 % 5 + 1 = 1.
      selection = selection % menuItems + 1;
      drawItem(s, selection, true);
      showStatusLine(s, itemHelp(s, selection));
    } else if (key == platform::extendedKey(platform::scan::up)) {
      drawItem(s, selection, false);
      selection = selection == 1 ? menuItems : selection - 1;
      drawItem(s, selection, true);
      showStatusLine(s, itemHelp(s, selection));
    } else if (key == "\x1b") {
      // The main menu checks this flag after the item returns and ends as well, whereas the "Main
      // menu" item returns without setting it and so leads back there.
      s.escapePressed = true;
      return;
    } else if (key == "\r") {
      switch (selection) {
        case 1: s.config.macrosEnabled = s.config.macrosEnabled == 1 ? 0 : 1; break;
        case 2: macroEditor(s); break;
        case 3:
          // With no macros the key is ignored: `continue` goes to the outer loop and skips the
          // redraw.
          if (s.macros.empty()) continue;
          deleteScreen(s);
          break;
        case 4:
          if (s.macros.empty()) continue;
          exportMacros(s);
          break;
        default: return;
      }
      // The editor and the delete screen paint over the menu, and the on/off text or the macro
      // count may have changed, so everything is drawn again.
      drawMenu(s, selection);
    }
  }
}

}  // namespace gabbler
