/*
 * Paints a command bar over the top rows of the caller's own window and later restores the covered
 * text from door.windows.screenText. menuLevel picks the wording, menuBarShown records whether
 * there are rows to put back, and promptRow carries the answer row from showMenuBar to
 * preparePrompt, so the bar has to be drawn before a prompt is prepared. The label in the title
 * row above switches between CHAT and MENU.
 */
#include "door/screen/menu_bar.hpp"

#include <string>

#include "common/text.hpp"
#include "door/screen/terminal.hpp"

namespace gabbler {

namespace {

constexpr size_t barWidth = 79;
constexpr int titleLabelColumn = 75;

// Windows of more than 5 lines give the bar a blank row above and below.
bool roomyWindows(const Door& door) { return door.windows.windowLines > 5; }

// The own entry is the last member: a memberCount of 3 reads members[2]. A count outside the
// vector gives colour 3 instead.
int ownColour(const Door& door) {
  const ChatState& chat = door.chat;
  if (chat.memberCount < 1 || size_t(chat.memberCount) > chat.members.size()) return 3;
  return chat.members[size_t(chat.memberCount - 1)].windowColour;
}

std::string rowText(const Door& door, int row) {
  const auto& text = door.windows.screenText;
  return row >= 1 && size_t(row) <= text.size() ? text[size_t(row - 1)] : std::string();
}

// Drawn on the local screen only when the caller's terminal is ASCII (which cannot place
// text); sent as usual otherwise.
void onlyLocallyForAscii(Door& door) {
  if (asciiMode(door.terminal)) door.terminal.suppressNextRemote = true;
}

std::string firstLine(const Door& door) {
  switch (door.session.menuLevel) {
    case 1: return " [O]neliner to person in your Chat                             [ESC] Exit";
    case 2: return " [E]mpty contents of your window                               [ESC] Exit";
    case 3: return " [T]oggle Private mode                                         [ESC] Exit";
    default:
      return std::string(" [I]nfoscreen   Ch[A]t Settings      [W]indowmenu      ") +
             (door.config.pagingAllowed == 1 ? "[P]age Sysop" : "");
  }
}

std::string secondLine(const Door& door) {
  const Configuration& c = door.config;
  switch (door.session.menuLevel) {
    case 1:
      return c.messageWritingAllowed == 1
                 ? " [S]ave current text in window as a message to somebody"
                 : "";
    case 2: return " [R]edraw screen";
    case 3: return " [N]ew subject";
    default: break;
  }
  const bool otherLines = remoteAccessOrSuperBbs(c);
  std::string line = " [M]essagesmenu   ";
  if (door.settings.downloadAllowed) {
    line += door.transfer.downloading ? "[C]ancel Download  " : "[D]ownload         ";
    if (otherLines) line += "[V]iew Users      ";
  } else if (otherLines) {
    // Fills 37 columns, as the 19 of a download entry plus the 18 of [V]iew Users do, so [?] Help
    // keeps its column.
    line += "[V]iew Users       " + std::string(18, ' ');
  }
  return line + "[?] Help      [L]eave";
}

// A bar row: a full line, except on the caller's last row, where a line end would scroll
// his whole screen.
void barLine(Door& door, const std::string& text) {
  // The padding paints the background across the row. On the last row printLine would step back
  // and draw one row too high.
  const std::string padded = padRight(cut(text, barWidth), barWidth);
  if (door.terminal.cursorRow >= door.session.userScreenLines)
    printText(door, padded);
  else
    printLine(door, padded);
}

}  // namespace

void showMenuBar(Door& door) {
  InputState& in = door.input;
  const int16_t ownFirstRow = door.windows.ownFirstRow;
  in.menuBarShown = true;
  // With no window owning the cursor, the next putChar positions it again before printing.
  door.windows.cursorWindow = 0;
  setColour(door, 15);
  in.promptRow = int16_t(ownFirstRow + 1);
  printAt(door, ownFirstRow, 1, "");
  setColour(door, colour::whiteOnBlue);
  // With ownFirstRow 13, a roomy bar takes rows 13 to 16 and promptRow is 15; a small one takes 13
  // and 14, with promptRow 14.
  if (roomyWindows(door)) {
    blankLine(door);
    ++in.promptRow;
  }
  barLine(door, firstLine(door));
  barLine(door, secondLine(door));
  if (roomyWindows(door)) blankRest(door);
  setColour(door, colour::normalCyan);
  setColour(door, 2);
  onlyLocallyForAscii(door);
  printAt(door, ownFirstRow - 1, titleLabelColumn, "CHAT");
  setColour(door, ownColour(door));
}

void removeMenuBar(Door& door) {
  InputState& in = door.input;
  const int16_t ownFirstRow = door.windows.ownFirstRow;
  door.windows.cursorWindow = 0;
  setColour(door, 2);
  onlyLocallyForAscii(door);
  printAt(door, ownFirstRow - 1, titleLabelColumn, "MENU");
  setColour(door, ownColour(door));
  // clearWindow drops the flag when it wipes the bar; then the label alone changes here.
  if (!in.menuBarShown) return;
  in.menuBarShown = false;
  const int rows = roomyWindows(door) ? 5 : 3;
  for (int row = ownFirstRow; row < ownFirstRow + rows && row <= door.session.userScreenLines;
       ++row) {
    // One output call uses up one suppression, even with empty text, so each of the three sets it
    // again.
    onlyLocallyForAscii(door);
    printAt(door, row, 1, "");
    onlyLocallyForAscii(door);
    clearToEndOfLine(door);
    onlyLocallyForAscii(door);
    printText(door, rowText(door, row));
  }
}

// Leaves a blue strip on the row above promptRow: with ownFirstRow 13, row 14 in a roomy window,
// whose covered first row is put back before that, and row 13 in a small one.
void preparePrompt(Door& door) {
  const int16_t ownFirstRow = door.windows.ownFirstRow;
  if (roomyWindows(door)) {
    printAt(door, ownFirstRow, 1, "");
    clearToEndOfLine(door);
    setColour(door, 3);
    printText(door, rowText(door, ownFirstRow));
    printAt(door, door.input.promptRow - 1, 1, "");
  } else {
    printAt(door, ownFirstRow, 1, "");
  }
  setColour(door, colour::whiteOnBlue);
  blankRest(door);
  setColour(door, colour::normalCyan);
  setColour(door, ownColour(door));
}

}  // namespace gabbler
