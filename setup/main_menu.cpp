/*
 * Shows the setup's main menu and starts the page behind each item. runMainMenu draws the screen,
 * then turns keys into either a move, done by select, or a call through runItem, after which the
 * whole menu is drawn again. The selection lives in the setup state, so the bar is still on the
 * same item when a page returns. escapePressed is shared with the pages: once it is set, the menu
 * ends too. Items are numbered from 1, and the last one is the way out.
 */
#include "setup/main_menu.hpp"

#include "common/text.hpp"
#include "platform/console.hpp"
#include "setup/macro_menu.hpp"
#include "setup/pages/pages.hpp"
#include "setup/screen.hpp"
#include "setup/statistics_viewer.hpp"

namespace gabbler {

namespace {

// `status` points to the Configuration member that holds the item's on/off setting; it is null for
// items that show no state.
struct MenuItem {
  const char* text;
  const char* help;
  int16_t Configuration::*status;
};

// The order is tied to the case numbers in runItem, and the quitting entry has to stay last
// because runMainMenu recognises it by its number. Moving an entry means changing both places.
const MenuItem items[mainMenuItems] = {
    {"Various options", "inactive, logfiles, logstyle, tempfiles, handles, extrachars, spymode",
     nullptr},
    {"Display options", "Horizontal line definition, default screenlines", nullptr},
    {"Downloading    ", "Settings for Downloading facility", &Configuration::downloadAllowed},
    {"Paging", "Settings for Sysop Paging facility", &Configuration::pagingAllowed},
    {"Message writing", "Settings for Message writing facility",
     &Configuration::messageWritingAllowed},
    {"Securitylevels", "Levels needed for various options in Gabbler", nullptr},
    {"Macro's", "Macro enable/disable and macro-editor", &Configuration::macrosEnabled},
    {"Chats and CHT files", "Limits of users/chats, Path and size of CHT files", nullptr},
    {"BBS", "Type of BBS,BBS-Specific settings", nullptr},
    {"Statistics", "Watch Gabbler statistics per month", nullptr},
    {"Quit GBSETUP", "Goodbye ;-(", nullptr},
};

constexpr int boxColumn = 18;
constexpr int firstItemRow = 9;
constexpr uint8_t boxAttr = attribute(colour::white, colour::cyan);

// Fills rows 4 to 22 with the repeated name in a random colour. Of the picks 0 to 13, 2 would give
// colour 3 and is turned into 1, so colour 1 comes up twice as often as the others.
void drawBackdrop(Setup& s) {
  std::uniform_int_distribution<int> pick(0, 13);
  const int n = pick(s.random);
  const uint8_t fg = uint8_t(n == 2 ? 1 : n + 1);  // never cyan, the colour of the bars
  const std::string unit = std::string("Gabbler ") + bullet + " ";
  // Each row starts one character further into the 10-character unit than the row above, which
  // makes the pattern run diagonally: row 4 begins with "Gabbler", row 5 with "abbler".
  for (int row = 4; row <= 22; ++row) {
    std::string line;
    for (int column = 0; column < 79; ++column)
      line += unit[size_t(row - 4 + column) % unit.size()];
    s.os.console->write(row, 1, line, attribute(fg, colour::black));
  }
}

// The selected and the plain form have the same width, so moving the bar needs no clearing in
// between.
void drawItem(Setup& s, int item, bool selected) {
  const int row = firstItemRow + item - 1;
  const std::string text = menuDisplayText(s, item);
  if (selected) {
    const uint8_t attr = s.colourScreen ? attribute(colour::lightGrey, colour::blue)
                                        : attribute(colour::white, colour::cyan);
    s.os.console->write(row, boxColumn + 2, " >> " + padRight(text, 36) + "<< ", attr);
  } else {
    s.os.console->write(row, boxColumn + 2, "    " + padRight(text, 39), boxAttr);
  }
}

// Draws from back to front: the backdrop covers the area where the box goes, so it must come
// before the title, the box and the items.
void drawMenu(Setup& s) {
  drawPageFrame(s);
  drawBackdrop(s);
  platform::Console& console = *s.os.console;
  const std::string title = " Gabbler Setup ";
  console.write(6, 1 + (79 - int(title.size())) / 2, title, boxAttr);
  console.write(firstItemRow - 1, boxColumn, boxTop(45), boxAttr);
  for (int item = 1; item <= mainMenuItems; ++item) {
    const int row = firstItemRow + item - 1;
    console.write(row, boxColumn, char(179) + std::string(45, ' ') + char(179), boxAttr);
    drawItem(s, item, item == s.menuSelection);
  }
  console.write(firstItemRow + mainMenuItems, boxColumn, boxBottom(45), boxAttr);
  setColour(s, colour::white, colour::black);
}

void showItemHelp(Setup& s) {
  // A pending notice takes the place of the help text once; clearing it lets the next move or
  // redraw show the help again.
  if (!s.menuNotice.empty()) {
    showStatusLine(s, s.menuNotice);
    s.menuNotice.clear();
    return;
  }
  showStatusLine(s, items[s.menuSelection - 1].help);
}

void select(Setup& s, int item) {
  // The old item must be redrawn while menuSelection still names it; changing the number first
  // would leave two bars on screen.
  drawItem(s, s.menuSelection, false);
  s.menuSelection = item;
  drawItem(s, item, true);
  showItemHelp(s);
}

void runItem(Setup& s, int item) {
  switch (item) {
    case 1: variousOptionsPage(s); break;
    case 2: displayOptionsPage(s); break;
    case 3: downloadingPage(s); break;
    case 4: pagingPage(s); break;
    case 5: messageWritingPage(s); break;
    case 6: securityLevelsPage(s); break;
    case 7: macroMenu(s); break;
    case 8: chatsPage(s); break;
    case 9: bbsPage(s); break;
    case 10: statisticsViewer(s, {}); break;
    // The quitting item never gets here, as runMainMenu returns before calling this.
    default: break;
  }
}

}  // namespace

// `item` counts from 1 and is not checked. Example: "Paging" is padded to 25 characters and
// "(Enabled)" makes it 34, then the whole is padded to the 36 that drawItem expects.
std::string menuDisplayText(const Setup& s, int item) {
  const MenuItem& m = items[item - 1];
  if (!m.status) return padRight(m.text, 36);
  const char* status = s.config.*m.status == 1 ? "(Enabled)" : "(Disabled)";
  return padRight(padRight(m.text, 25) + status, 36);
}

void runMainMenu(Setup& s) {
  drawMenu(s);
  showItemHelp(s);
  while (true) {
    const std::string key = waitKey(s);
    if (key == platform::extendedKey(platform::scan::down)) {
      // The selection wraps: from the last item the remainder is 0, which gives item 1.
      select(s, s.menuSelection % mainMenuItems + 1);
    } else if (key == platform::extendedKey(platform::scan::up)) {
      select(s, s.menuSelection == 1 ? mainMenuItems : s.menuSelection - 1);
    } else if (key == "\x1b") {
      s.escapePressed = true;
      return;
    } else if (key == "\r") {
      // Quitting leaves escapePressed as it was, while ESC above sets it; the flag is what tells
      // the two exits apart.
      if (s.menuSelection == mainMenuItems) return;
      runItem(s, s.menuSelection);
      // A page can end the whole menu this way, as macroMenu does on ESC; the check comes before
      // the redraw so that the menu doesn't flash up again.
      if (s.escapePressed) return;
      drawMenu(s);
      showItemHelp(s);
    }
  }
}

}  // namespace gabbler
