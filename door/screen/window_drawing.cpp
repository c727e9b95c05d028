// Drawing the chat screen: titles, the full redraw, the cursor and its mark.
#include "door/screen/window_drawing.hpp"

#include "common/text.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/output.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

constexpr int nameRunWidth = 58;  // name and separators after it
constexpr int labelRunWidth = 19; // separators and the right-hand label

bool inChatTable(const Door& door, int window) {
  return window >= 1 && window <= door.chat.memberCount &&
         size_t(window) <= door.chat.members.size();
}

}  // namespace

void localOnlyForAscii(Door& door) {
  if (asciiMode(door.terminal)) door.terminal.suppressNextRemote = true;
}

void drawCursorMark(Door& door) {
  localOnlyForAscii(door);
  printText(door, cursorMark);
  localOnlyForAscii(door);
  cursorLeft(door);
}

void setOwnWindowColour(Door& door) {
  const int own = ownWindow(door);
  setColour(door, inChatTable(door, own) ? windowMember(door, own).windowColour
                                         : ownWindowColour);
}

void placeOwnCursor(Door& door) {
  const int own = ownWindow(door);
  if (!inChatTable(door, own)) return;
  const MemberEntry& m = windowMember(door, own);
  printAt(door, m.windowRow, m.windowColumn, "");
  door.windows.cursorWindow = int16_t(own);
  if (door.session.localView) door.os.console->setCursor(m.windowRow, m.windowColumn);
}

void drawTitle(Door& door, int window) {
  if (!inChatTable(door, window)) return;
  const MemberEntry& m = windowMember(door, window);
  const std::string separator(1, char(uint8_t(door.config.separatorChar)));
  const bool own = window == ownWindow(door);
  setColour(door, 2);
  printAt(door, titleRow(door, window), 1, separator);
  setColour(door, 15);
  setColour(door, colour::whiteOnGreen);
  printText(door, m.firstName + " " + m.lastName);
  setColour(door, colour::normalCyan);
  setColour(door, 2);
  separatorRun(door, nameRunWidth - int(m.firstName.size() + m.lastName.size()));
  const std::string label = own ? "ESC" + separator + "for" + separator + "MENU" + separator
                                : "BBSLINE" + separator + decimal(m.lineNumber) + separator;
  separatorRun(door, labelRunWidth - int(label.size()));
  printText(door, label);
  if (asciiMode(door.terminal) && !own) sendString(door, "\r\n");
}

void redrawScreen(Door& door) {
  WindowState& w = door.windows;
  const bool ascii = asciiMode(door.terminal);
  w.chatScreenUp = true;
  clearScreen(door);
  for (int window = 1; window <= door.chat.memberCount; ++window) {
    drawTitle(door, window);
    setColour(door, windowMember(door, window).windowColour);
    // An ASCII caller's own title has no line end of its own: his rows start a new line.
    bool titleLineOpen = ascii && window == ownWindow(door);
    for (int row = firstTextRow(door, window); row <= lastTextRow(door, window); ++row) {
      const std::string& text = rowText(door, row);
      if (text.empty()) continue;
      if (titleLineOpen) sendString(door, "\r\n");
      titleLineOpen = false;
      printAt(door, row, 1, text);
      if (ascii) sendString(door, "\r\n");
    }
  }
  for (int window = 1; window < ownWindow(door); ++window) {
    const MemberEntry& m = windowMember(door, window);
    printAt(door, m.windowRow, m.windowColumn, "");
    drawCursorMark(door);
  }
  if (door.session.screensDiffer) drawLocalStatusBar(door);

  if (w.departedNote)
    showStatus(door, w.departedName + w.departedReason);
  else if (w.asciiArrivalNote)
    showStatus(door, "New chatter has ASCII, please type one at a time from now on!");
  w.departedNote = false;
  w.asciiArrivalNote = false;

  if (ascii) sendString(door, "\r\n");
  placeOwnCursor(door);
  setOwnWindowColour(door);
}

}  // namespace gabbler
