// The character engine: one character or control of a member's stream into his window,
// with word wrap, scrolling by scrollPercent, backspace and clearing.
#include "door/screen/put_char.hpp"

#include "common/text.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/window_spy.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/output.hpp"

namespace gabbler {

namespace {

constexpr int lastColumn = 79;  // a row holds at most 78 characters
constexpr int lineEnd = 13;
constexpr int formFeed = 12;
constexpr int backspaceCode = 8;

enum BreakKind { wrap = 1, lineEndBreak = 2 };

bool validWindow(const Door& door, int window) {
  return window >= 1 && window <= door.chat.memberCount &&
         size_t(window) <= door.chat.members.size() && door.windows.windowLines > 0;
}

// The foreground colour a colour code leaves in force (code 13 draws colour 12).
int colourOfCode(int code) {
  if (code == 13) return 12;
  if (code == colour::normalCyan) return 3;
  return code;
}

std::string speakerLabel(Door& door, int window) {
  if (window == ownWindow(door)) return door.input.sysopTyping ? "[SYSOP]" : "[YOU]";
  const MemberEntry& m = windowMember(door, window);
  return "[" + upper(m.firstName) + " " + upper(m.lastName) + "]";
}

// A space at the window position, over the cursor mark that may stand there.
void blankPosition(Door& door, const MemberEntry& m) {
  localOnlyForAscii(door);
  printAt(door, m.windowRow, m.windowColumn, " ");
}

void plainCharacter(Door& door, int window, int c) {
  MemberEntry& m = windowMember(door, window);
  if (window != door.windows.cursorWindow) {
    printAt(door, m.windowRow, m.windowColumn, "");
    door.windows.cursorWindow = int16_t(window);
  }
  printText(door, std::string(1, char(c)));
  rowText(door, m.windowRow) += char(c);
  ++m.windowColumn;
}

// A wrap at the last column: the word being typed moves to the next row when a space
// stands before it.
void carryWord(Door& door, MemberEntry& m) {
  WindowState& w = door.windows;
  std::string& text = rowText(door, m.windowRow);
  if (!text.empty() && text.back() == ' ') {
    blankPosition(door, m);
    return;
  }
  if (text.size() < 2) return;
  const size_t space = text.find_last_of(' ', text.size() - 2);
  if (space == std::string::npos) return;  // one long word: broken where it is
  w.carriedWord = text.substr(space + 1);
  const int blanks = int(w.carriedWord.size()) + 1;
  localOnlyForAscii(door);
  printAt(door, m.windowRow, int(space) + 2, std::string(size_t(blanks), ' '));
  if (asciiMode(door.terminal))
    sendString(door, std::string(size_t(blanks), '\b') + std::string(size_t(blanks), ' ') + "\r\n");
  text.resize(space);
  m.windowColumn = int16_t(text.size() + 1);
}

// The window is full: its top S rows go (the own window's to the spy log) and the rest
// moves up.
void scrollWindow(Door& door, int window) {
  MemberEntry& m = windowMember(door, window);
  const int first = firstTextRow(door, window);
  const int last = lastTextRow(door, window);
  const int step = door.windows.scrollLines;
  for (int row = first; row <= last; ++row) {
    printAt(door, row, 1, "");
    clearToEndOfLine(door);
  }
  if (window == ownWindow(door)) logWindowRows(door, first, first + step - 1);
  for (int row = first; row <= last; ++row) {
    const int from = row + step;
    rowText(door, row) = from <= m.windowRow ? rowText(door, from) : std::string();
  }
  m.windowRow = int16_t(last - step);
  // An ASCII caller's terminal scrolls by itself: the kept rows are redrawn locally only.
  for (int row = first; row <= m.windowRow; ++row) {
    localOnlyForAscii(door);
    printAt(door, row, 1, rowText(door, row));
  }
}

void lineBreak(Door& door, int window, BreakKind kind) {
  WindowState& w = door.windows;
  MemberEntry& m = windowMember(door, window);
  w.wrapWindow = int16_t(window);
  w.wrapMode = int16_t(kind);
  if (kind == wrap) {
    w.cursorWindow = 0;
    carryWord(door, m);
  }
  if (m.windowRow >= lastTextRow(door, window))
    scrollWindow(door, window);
  else if (window != w.cursorWindow)
    blankPosition(door, m);
  ++m.windowRow;
  m.windowColumn = 1;
  if (!w.carriedWord.empty()) {
    rowText(door, m.windowRow) = w.carriedWord;
    printAt(door, m.windowRow, 1, w.carriedWord);
    w.cursorWindow = int16_t(window);
    m.windowColumn = int16_t(w.carriedWord.size() + 1);
    w.carriedWord.clear();
  }
  if (kind == lineEndBreak) {
    printAt(door, m.windowRow, m.windowColumn, "");
    w.cursorWindow = int16_t(window);
  }
}

void backspace(Door& door, int window) {
  MemberEntry& m = windowMember(door, window);
  printAt(door, m.windowRow, m.windowColumn, "");
  if (window != ownWindow(door)) {
    printText(door, " ");  // over the cursor mark
    cursorLeft(door);
  }
  if (m.windowColumn > 1) eraseLeft(door);
  --m.windowColumn;
  door.windows.cursorWindow = int16_t(window);
  if (m.windowColumn == 0) {
    --m.windowRow;
    if (m.windowRow < firstTextRow(door, window)) {
      m.windowRow = int16_t(firstTextRow(door, window));
      m.windowColumn = 1;
    } else {
      m.windowColumn = int16_t(rowText(door, m.windowRow).size() + 1);
      printAt(door, m.windowRow, m.windowColumn, "");
      if (m.windowColumn > 1) {
        eraseLeft(door);
        --m.windowColumn;
      }
    }
  }
  std::string& text = rowText(door, m.windowRow);
  if (!text.empty()) text.pop_back();
}

}  // namespace

void putChar(Door& door, int window, int c) {
  if (!validWindow(door, window)) return;
  WindowState& w = door.windows;
  MemberEntry& m = windowMember(door, window);
  const TerminalState& t = door.terminal;
  if (colourOfCode(m.windowColour) != t.currentColour || t.currentBackground != 0)
    setColour(door, m.windowColour);
  if (asciiMode(t) && !w.labelsOff && window != w.lastSpeaker) {
    sendLine(door, "\r\n" + speakerLabel(door, window));
    w.lastSpeaker = int16_t(window);
  }

  if (c < 0) {
    if (window != ownWindow(door))
      for (int n = -c; n > 0; --n) putChar(door, window, backspaceCode);
    return;
  }
  if (c < 256 && isShownCharacter(door, c)) {
    if (m.windowColumn + 1 > lastColumn) lineBreak(door, window, wrap);
    plainCharacter(door, window, c);
    return;
  }
  switch (c) {
    case lineEnd:
      if (window == ownWindow(door)) door.flow.flushNow = true;
      if (asciiMode(t)) sendString(door, "\r\n");
      if (w.wrapWindow != ownWindow(door)) blankPosition(door, m);
      lineBreak(door, window, lineEndBreak);
      break;
    case formFeed: clearWindow(door, window); break;
    case backspaceCode: backspace(door, window); break;
    default: break;
  }
}

void clearWindow(Door& door, int window) {
  if (!validWindow(door, window)) return;
  MemberEntry& m = windowMember(door, window);
  const bool own = window == ownWindow(door);
  const int first = firstTextRow(door, window);
  setColour(door, colour::normalCyan);
  setColour(door, 3);
  if (own) logWindowRows(door, first, lastUsedRow(door, window));
  int clearTo = m.windowRow;
  // The menu bar below the text goes as well.
  if (own && door.input.menuBarShown) {
    clearTo = lastTextRow(door, window);
    door.input.menuBarShown = false;
  }
  for (int row = first; row <= clearTo; ++row) {
    printAt(door, row, 1, "");
    clearToEndOfLine(door);
    rowText(door, row).clear();
  }
  m.windowRow = int16_t(first);
  m.windowColumn = 1;
  door.windows.cursorWindow = int16_t(window);
  printAt(door, first, 1, "");
  if (!own) drawCursorMark(door);
}

}  // namespace gabbler
