/*
 * Keeps a screen as a flat, row-by-row array of cells and offers two ways to fill it: direct
 * writes that leave the cursor alone, and a teletype stream that moves the cursor and scrolls. The
 * teletype path also gathers the text of the current line and hands it to a hook at each newline,
 * which the headless console uses to echo it as UTF-8. Rows and columns count from 1, and the cell
 * vector must stay at rows times columns for the index arithmetic to hold.
 */
#include "platform/console.hpp"

#include <unistd.h>

namespace gabbler::platform {

std::string Console::rowText(int row) const {
  std::string s;
  for (int c = 1; c <= columns(); ++c) s += char(cell(row, c).ch);
  return s;
}

CellConsole::CellConsole(int rows, int columns) { resize(rows, columns); }

// Sizes below 1 become 1, so there is at least one cell. The old contents are blanked, not
// rearranged, and the cursor is pulled back inside the new edges.
void CellConsole::resize(int rows, int columns) {
  rows_ = rows < 1 ? 1 : rows;
  columns_ = columns < 1 ? 1 : columns;
  cells_.assign(size_t(rows_ * columns_), Cell{});
  if (cursorRow_ > rows_) cursorRow_ = rows_;
  if (cursorColumn_ > columns_) cursorColumn_ = columns_;
}

void CellConsole::write(int row, int column, std::string_view text, uint8_t attr) {
  if (row < 1 || row > rows_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = column + int(i);
    // Text starting left of the screen loses only its hidden part: "abcd" at column -1 shows "cd"
    // from column 1.
    if (c < 1) continue;
    if (c > columns_) break;
    cells_[size_t((row - 1) * columns_ + (c - 1))] = Cell{uint8_t(text[i]), attr};
  }
}

Cell CellConsole::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return Cell{};
  return cells_[size_t((row - 1) * columns_ + (column - 1))];
}

void CellConsole::clear() {
  cells_.assign(cells_.size(), Cell{});
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void CellConsole::setCursor(int row, int column) {
  cursorRow_ = row < 1 ? 1 : (row > rows_ ? rows_ : row);
  cursorColumn_ = column < 1 ? 1 : (column > columns_ ? columns_ : column);
}

// Removing one row at the front and adding a blank one at the end keeps the vector's size; the
// cursor is left to the caller.
void CellConsole::scrollUp() {
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.insert(cells_.end(), size_t(columns_), Cell{});
}

void CellConsole::print(std::string_view text, uint8_t attr) {
  for (char ch : text) {
    if (ch == '\r') {
      cursorColumn_ = 1;
      continue;
    }
    if (ch == '\n') {
      // The hook gets the logical line: wrapping does not split it, and a carriage return does not
      // clear it, so "ab\rcd\n" arrives as "abcd".
      lineCompleted(currentLine_);
      currentLine_.clear();
      if (cursorRow_ >= rows_)
        scrollUp();
      else
        ++cursorRow_;
      continue;
    }
    // The wrap waits for the next printable character. On 80 columns a full row leaves the cursor
    // at 81, so a following "\r\n" moves down one row and not two.
    if (cursorColumn_ > columns_) {
      cursorColumn_ = 1;
      if (cursorRow_ >= rows_)
        scrollUp();
      else
        ++cursorRow_;
    }
    cells_[size_t((cursorRow_ - 1) * columns_ + (cursorColumn_ - 1))] = Cell{uint8_t(ch), attr};
    currentLine_ += ch;
    ++cursorColumn_;
  }
}

void CellConsole::restore(const std::vector<Cell>& cells) {
  // A snapshot with a different number of cells is ignored, since taking it would break the
  // indexing.
  if (cells.size() == cells_.size()) cells_ = cells;
}

void HeadlessConsole::lineCompleted(const std::string& line) {
  if (!echo_) return;
  // The newline is added after the conversion, because the conversion would turn byte 10 into a
  // picture character.
  std::string out = cp437ToUtf8(line) + "\n";
  ssize_t ignored = ::write(STDOUT_FILENO, out.data(), out.size());
  (void)ignored;
}

char32_t cp437ToUnicode(uint8_t c) {
  static const char32_t low[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  static const char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  if (c < 32) return low[c];
  // Bytes 32 to 126 are the same in ASCII; 127 has its own sign, and the rest index the upper
  // table from 128, so 0xB3 reads entry 51, U+2502.
  if (c < 127) return c;
  if (c == 127) return 0x2302;
  return high[c - 128];
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    char32_t u = cp437ToUnicode(uint8_t(ch));
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6));
      out += char(0x80 | (u & 0x3F));
    } else {
      // Three bytes are enough because no table entry exceeds U+FFFF: U+2502 becomes E2 94 82.
      out += char(0xE0 | (u >> 12));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace gabbler::platform
