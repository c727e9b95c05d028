/*
 * Interprets a byte stream as a PC terminal would and keeps the resulting grid of cells, cursor
 * and colours. feed() is a state machine over single bytes; its state and half-collected arguments
 * outlast the call, so a sequence may be split anywhere between calls. Plain bytes go to put() and
 * control(), finished sequences to escapeFinal(), csiFinal() or avatarDone(). Answers to queries
 * collect in replies_ until takeReplies() fetches them. Rows and columns count from 1, and the
 * cursor movements stay inside the grid, which at() relies on because it checks nothing.
 */
#include "tools/caller/screen_model.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/console.hpp"

namespace gabbler::caller {

namespace {

// ANSI colour numbers (red = 1, blue = 4) to PC colours (blue = 1, red = 4).
constexpr std::array<uint8_t, 8> ansiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Avatar commands after ^V and the count of argument bytes each takes.
size_t avatarArgumentCount(uint8_t command) {
  // The counts matter even for commands that avatarDone() ignores: with a wrong one, leftover
  // argument bytes would land on the screen as text.
  switch (command) {
    case 1: return 1;   // attribute
    case 8: return 2;   // row, column
    case 10: case 11: return 5;  // scroll area up or down: lines, corners
    case 12: return 3;  // clear area: attribute, lines, columns
    case 13: return 4;  // fill area: attribute, character, lines, columns
    case 25: return 1;  // repeat pattern: length first, then pattern and count
    default: return 0;
  }
}

// In the PC font (SGR 11) only these bytes still act; every other one is a glyph.
bool actsInGlyphFont(uint8_t byte) {
  // Escape has to be among them, because the SGR 10 that ends this font begins with it.
  return byte == 0 || byte == 8 || byte == 10 || byte == 12 || byte == 13 || byte == 14 ||
         byte == 15 || byte == 27;
}

}  // namespace

// Inverts the platform's byte-to-Unicode mapping once, on the first call, and then searches the
// sorted table. Characters without a counterpart become a question mark.
uint8_t unicodeToCp437(char32_t code) {
  static const std::vector<std::pair<char32_t, uint8_t>> table = [] {
    std::vector<std::pair<char32_t, uint8_t>> t;
    for (int b = 1; b < 256; ++b) t.emplace_back(platform::cp437ToUnicode(uint8_t(b)), uint8_t(b));
    // The stable sort keeps the lower byte first where two bytes map to the same character, and
    // lower_bound() finds that one.
    std::stable_sort(t.begin(), t.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return t;
  }();
  if (code >= 32 && code < 127) return uint8_t(code);
  auto it = std::lower_bound(table.begin(), table.end(), code,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
  if (it != table.end() && it->first == code) return it->second;
  return '?';
}

ScreenModel::ScreenModel(int rows, int columns)
    : rows_(std::max(rows, 1)), columns_(std::max(columns, 1)) {
  reset();
}

// Runs at construction and for ESC c. The bell count, replies not yet taken and the decoding
// switches stay as they are.
void ScreenModel::reset() {
  fgBase_ = 7;
  bold_ = blink_ = reverse_ = glyphFont_ = false;
  bg_ = 0;
  cells_.assign(size_t(rows_ * columns_), ScreenCell{});
  cursor_ = {};
  cursorVisible_ = true;
  autoWrap_ = true;
  scrollTop_ = 1;
  scrollBottom_ = rows_;
  // One element more than there are columns, so that a column number is the index; element 0 is
  // unused. At 80 columns the stops are 9, 17 and so on to 73.
  tabStops_.assign(size_t(columns_ + 1), false);
  for (int c = 9; c <= columns_; c += 8) tabStops_[size_t(c)] = true;
  // Comes after the fields it copies, so that a restore without an earlier save gives the
  // defaults.
  saved_ = Saved{cursor_, fgBase_, bold_, bg_, blink_, reverse_};
  state_ = State::ground;
  params_.clear();
}

// Positions outside the grid give a shared default cell, so readers need no range check of their
// own.
const ScreenCell& ScreenModel::cell(int row, int column) const {
  static const ScreenCell outside{};
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return outside;
  return cells_[size_t((row - 1) * columns_ + (column - 1))];
}

ScreenCell& ScreenModel::at(int row, int column) {
  // Rows lie one after another: at 80 columns, row 2 column 3 is index 82.
  return cells_[size_t((row - 1) * columns_ + (column - 1))];
}

// Bold shows as the bright half of the palette: 7 becomes 15, while a colour that is already
// bright, such as 12, stays.
uint8_t ScreenModel::foreground() const { return uint8_t(fgBase_ | (bold_ ? 8 : 0)); }

// Erased cells take the colours now in force, as on a PC screen.
ScreenCell ScreenModel::blankCell() const { return {' ', foreground(), bg_, false, reverse_}; }

void ScreenModel::feed(std::string_view bytes) {
  for (char c : bytes) {
    const uint8_t b = uint8_t(c);
    switch (state_) {
      case State::ground:
        // Without utf8, bytes from 0x80 up fall through to put() as code page 437 characters.
        if (utf8 && b >= 0x80) {
          utf8Byte(b);
        } else if (b < 32 || b == 127) {
          control(b);
        } else {
          put(b);
        }
        break;
      case State::utf8:
        if ((b & 0xC0) == 0x80) {
          utf8Byte(b);
        } else {  // broken sequence: show it, then read the byte afresh
          // The state goes back to ground before the byte is fed again, so the nested call cannot
          // come here a second time. C3 followed by the letter A shows as ?A.
          state_ = State::ground;
          put('?');
          feed(std::string_view(&c, 1));
        }
        break;
      case State::escape:
        if (b == '[') {
          state_ = State::csi;
          params_.clear();
          privateMarker_ = 0;
          csiIgnored_ = false;
        } else if (b >= 0x20 && b <= 0x2F) {
          state_ = State::escapeIntermediate;
        } else if (b == 27) {
          // a fresh escape
        } else if (b < 32) {
          // A line feed, for instance, acts at once in the middle of a sequence, and the sequence
          // then goes on.
          control(b);
        } else {
          state_ = State::ground;
          escapeFinal(b);
        }
        break;
      case State::escapeIntermediate:  // character set designations: nothing to show
        if (b == 27) {
          state_ = State::escape;
        } else if (b < 32) {
          control(b);
        } else if (b >= 0x30) {
          state_ = State::ground;
        }
        break;
      case State::csi:
        if ((b >= '0' && b <= '9') || b == ';' || b == ':') {
          params_ += char(b);
        } else if (b >= '<' && b <= '?') {
          // A marker counts only ahead of the digits: ESC [ ? 25 l gives marker ?, parameter 25
          // and final l. One that comes later makes the whole sequence ignored.
          if (params_.empty()) privateMarker_ = char(b); else csiIgnored_ = true;
        } else if (b >= 0x20 && b <= 0x2F) {
          csiIgnored_ = true;  // intermediates: no sequence the model knows has them
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::ground;
          // An ignored sequence is still read up to its final byte, so that its remains do not
          // appear as text.
          if (!csiIgnored_) csiFinal(b);
        } else if (b == 27) {
          state_ = State::escape;
        } else if (b < 32) {
          control(b);
        } else {
          state_ = State::ground;
        }
        break;
      case State::avatarCommand:
        avatarCommand_ = b;
        avatarArgs_.clear();
        avatarWanted_ = avatarArgumentCount(b);
        if (avatarWanted_ == 0) {
          state_ = State::ground;
          avatarDone();
        } else {
          state_ = State::avatarArgs;
        }
        break;
      case State::avatarArgs:
        avatarArgs_ += char(b);
        // The first argument is the pattern's length, which fixes the total: for length 3 it is 1
        // length byte, 3 pattern bytes and 1 count, 5 in all.
        if (avatarCommand_ == 25 && avatarArgs_.size() == 1) avatarWanted_ = 1 + b + 1u;
        if (avatarArgs_.size() >= avatarWanted_) {
          state_ = State::ground;
          avatarDone();
        }
        break;
      case State::repeatChar:
        repeatChar_ = b;
        state_ = State::repeatCount;
        break;
      case State::repeatCount:
        state_ = State::ground;
        for (int i = 0; i < b; ++i) put(repeatChar_);
        break;
    }
  }
}

// Handles lead and continuation bytes. E2 94 80 starts with 2 and two bytes to come; 94 makes it
// 0x94 and 80 makes it 0x2500, which is then looked up in code page 437. A continuation byte with
// no lead shows as a question mark.
void ScreenModel::utf8Byte(uint8_t b) {
  if (state_ == State::utf8) {
    utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
    if (--utf8Left_ == 0) {
      state_ = State::ground;
      put(unicodeToCp437(utf8Code_));
    }
    return;
  }
  if ((b & 0xE0) == 0xC0) {
    utf8Code_ = b & 0x1F;
    utf8Left_ = 1;
  } else if ((b & 0xF0) == 0xE0) {
    utf8Code_ = b & 0x0F;
    utf8Left_ = 2;
  } else if ((b & 0xF8) == 0xF0) {
    utf8Code_ = b & 0x07;
    utf8Left_ = 3;
  } else {
    put('?');
    return;
  }
  state_ = State::utf8;
}

void ScreenModel::control(uint8_t b) {
  if (glyphFont_ && !actsInGlyphFont(b)) {
    put(b);
    return;
  }
  switch (b) {
    case 0: case 14: case 15: break;
    case 7: ++bells_; break;
    case 8:
      // Moves without erasing and stops at the left edge.
      if (cursor_.column > 1) --cursor_.column;
      break;
    case 9:
      // Moves at least one column, then on to the next stop or the last column: from 1 to 9. In
      // column 80 of 80 the step gives 81, which the width test keeps from being used as an index
      // and the min() below brings back.
      do ++cursor_.column;
      while (cursor_.column < columns_ && !tabStops_[size_t(cursor_.column)]);
      cursor_.column = std::min(cursor_.column, columns_);
      break;
    case 10: case 11: lineFeed(); break;
    case 12:
      // The attribute comes first because cleared cells take the colours in force.
      if (decodeAvatar) setAvatarAttribute(3);
      clearScreen();
      break;
    case 13: cursor_.column = 1; break;
    case 22:
      if (decodeAvatar) state_ = State::avatarCommand; else put(b);
      break;
    case 25:
      if (decodeAvatar) state_ = State::repeatChar; else put(b);
      break;
    case 27:
      if (decodeAnsi) state_ = State::escape; else put(b);
      break;
    default: put(b); break;  // a PC shows the other control bytes as pictures
  }
}

// Writing the last column wraps at once instead of waiting for the next character, so a character
// in the bottom-right corner scrolls the region when it ends at the last row. With wrapping off
// the cursor stays, and the next character overwrites this one.
void ScreenModel::put(uint8_t ch) {
  at(cursor_.row, cursor_.column) = {ch, foreground(), bg_, blink_, reverse_};
  lastPrinted_ = ch;
  if (cursor_.column < columns_) {
    ++cursor_.column;
  } else if (autoWrap_) {
    cursor_.column = 1;
    lineFeed();
  }
}

// Scrolls only from the region's bottom row. With region 6 to 21 on 24 rows, a feed in row 21
// scrolls, while one in row 24 does nothing.
void ScreenModel::lineFeed() {
  if (cursor_.row == scrollBottom_)
    scrollUp(scrollTop_, scrollBottom_, 1);
  else if (cursor_.row < rows_)
    ++cursor_.row;
}

void ScreenModel::reverseLineFeed() {
  if (cursor_.row == scrollTop_)
    scrollDown(scrollTop_, scrollBottom_, 1);
  else if (cursor_.row > 1)
    --cursor_.row;
}

// Goes from the top down so that a row is read before it is overwritten. For rows 6 to 21 and
// count 3, row 6 takes row 9, and rows 19 to 21 become blank.
void ScreenModel::scrollUp(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = 1; c <= columns_; ++c)
      at(r, c) = r + count <= bottom ? at(r + count, c) : blankCell();
}

// Goes from the bottom up for the same reason, as rows now move down.
void ScreenModel::scrollDown(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  for (int r = bottom; r >= top; --r)
    for (int c = 1; c <= columns_; ++c)
      at(r, c) = r - count >= top ? at(r - count, c) : blankCell();
}

// The columns are clamped here, so callers may pass ends beyond the edge; the row must be valid.
void ScreenModel::eraseCells(int row, int from, int to) {
  from = std::max(from, 1);
  to = std::min(to, columns_);
  for (int c = from; c <= to; ++c) at(row, c) = blankCell();
}

void ScreenModel::clearScreen() {
  for (int r = 1; r <= rows_; ++r) eraseCells(r, 1, columns_);
  cursor_ = {};
}

void ScreenModel::moveTo(int row, int column) {
  cursor_.row = std::clamp(row, 1, rows_);
  cursor_.column = std::clamp(column, 1, columns_);
}

int ScreenModel::param(size_t index, int fallback) const {
  // Empty parameters come back as -1, which keeps a missing one (the fallback applies) apart from
  // an explicit 0.
  std::vector<int> values = paramList(-1);
  return index < values.size() && values[index] >= 0 ? values[index] : fallback;
}

// Yields at least one value: an empty string gives one empty parameter, and 5;;7 gives 5,
// emptyValue and 7.
std::vector<int> ScreenModel::paramList(int emptyValue) const {
  std::vector<int> values;
  size_t start = 0;
  while (true) {
    size_t end = params_.find_first_of(";:", start);
    std::string_view p = std::string_view(params_).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    int v = emptyValue;
    if (!p.empty()) {
      v = 0;
      // The limit stops long digit runs from overflowing: the largest value before clamping is
      // 99999 * 10 + 9.
      for (char c : p) v = std::min(v * 10 + (c - '0'), 99999);
    }
    values.push_back(v);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

void ScreenModel::escapeFinal(uint8_t b) {
  switch (b) {
    // Saves position and colours together. CSI s writes only the position into the same place, so
    // a later ESC 8 pairs that position with the colours saved before.
    case '7': saved_ = Saved{cursor_, fgBase_, bold_, bg_, blink_, reverse_}; break;
    case '8':
      cursor_ = saved_.cursor;
      fgBase_ = saved_.fgBase;
      bold_ = saved_.bold;
      bg_ = saved_.bg;
      blink_ = saved_.blink;
      reverse_ = saved_.reverse;
      break;
    case 'D': lineFeed(); break;
    case 'E':
      cursor_.column = 1;
      lineFeed();
      break;
    case 'M': reverseLineFeed(); break;
    case 'H': tabStops_[size_t(cursor_.column)] = true; break;
    case 'c': reset(); break;
    default: break;
  }
}

void ScreenModel::csiFinal(uint8_t b) {
  if (privateMarker_ == '?') {
    if (b == 'h' || b == 'l') {
      for (int mode : paramList(0)) {
        if (mode == 7) autoWrap_ = b == 'h';
        if (mode == 25) cursorVisible_ = b == 'h';
      }
    }
    return;
  }
  // Sequences with another marker have meanings of their own and must not run as the plain command
  // of the same letter.
  if (privateMarker_ != 0) return;
  const int n = std::max(param(0, 1), 1);  // counts: missing or 0 mean 1
  Position& p = cursor_;
  switch (b) {
    // The region's edge stops the cursor only if it starts on the inner side. With region 6 to 21,
    // nine up from row 10 ends at 6, but from row 3 at 1.
    case 'A': p.row = std::max(p.row - n, p.row >= scrollTop_ ? scrollTop_ : 1); break;
    case 'B': p.row = std::min(p.row + n, p.row <= scrollBottom_ ? scrollBottom_ : rows_); break;
    case 'C': p.column = std::min(p.column + n, columns_); break;
    case 'D': p.column = std::max(p.column - n, 1); break;
    case 'E': moveTo(p.row + n, 1); break;
    case 'F': moveTo(p.row - n, 1); break;
    case 'G': case '`': moveTo(p.row, n); break;
    case 'd': moveTo(n, p.column); break;
    case 'H': case 'f': moveTo(param(0, 1), param(1, 1)); break;
    case 'J': {
      int mode = param(0, 0);
      if (mode == 0) {
        eraseCells(p.row, p.column, columns_);
        for (int r = p.row + 1; r <= rows_; ++r) eraseCells(r, 1, columns_);
      } else if (mode == 1) {
        for (int r = 1; r < p.row; ++r) eraseCells(r, 1, columns_);
        eraseCells(p.row, 1, p.column);
      } else {
        if (homeOnClear) {
          clearScreen();  // ANSI.SYS and BBS terminals home the cursor too
        } else {
          for (int r = 1; r <= rows_; ++r) eraseCells(r, 1, columns_);
        }
      }
      break;
    }
    case 'K': {
      int mode = param(0, 0);
      if (mode == 0) eraseCells(p.row, p.column, columns_);
      else if (mode == 1) eraseCells(p.row, 1, p.column);
      else eraseCells(p.row, 1, columns_);
      break;
    }
    case 'L':
      // Only rows from the cursor to the region's bottom move; outside the region no line moves,
      // yet the cursor still goes to column 1.
      if (p.row >= scrollTop_ && p.row <= scrollBottom_) scrollDown(p.row, scrollBottom_, n);
      p.column = 1;
      break;
    case 'M':
      if (p.row >= scrollTop_ && p.row <= scrollBottom_) scrollUp(p.row, scrollBottom_, n);
      p.column = 1;
      break;
    case '@': {
      // Runs from the right so that cells are read before being overwritten. Inserting 2 at column
      // 5 moves column 5 to 7 and blanks 5 and 6; deletion below runs the other way.
      for (int c = columns_; c >= p.column; --c)
        at(p.row, c) = c - n >= p.column ? at(p.row, c - n) : blankCell();
      break;
    }
    case 'P': {
      for (int c = p.column; c <= columns_; ++c)
        at(p.row, c) = c + n <= columns_ ? at(p.row, c + n) : blankCell();
      break;
    }
    case 'X': eraseCells(p.row, p.column, p.column + n - 1); break;
    case 'S': scrollUp(scrollTop_, scrollBottom_, n); break;
    case 'T': scrollDown(scrollTop_, scrollBottom_, n); break;
    case 'b':
      for (int i = 0; i < n; ++i) put(lastPrinted_);
      break;
    case 'm': selectGraphicRendition(); break;
    case 'r': {
      int top = param(0, 1), bottom = param(1, rows_);
      // A region needs at least two rows inside the screen. Otherwise the old one stays, but the
      // cursor goes home in both cases.
      if (top >= 1 && bottom <= rows_ && top < bottom) {
        scrollTop_ = top;
        scrollBottom_ = bottom;
      }
      p = {};
      break;
    }
    case 's': saved_.cursor = p; break;
    case 'u': p = saved_.cursor; break;
    case 'n':
      // With the cursor in row 5, column 10 the answer is ESC [ 5 ; 10 R. Caller::readAvailable()
      // sends it to the program.
      if (param(0, 0) == 6)
        replies_ += "\x1b[" + std::to_string(p.row) + ";" + std::to_string(p.column) + "R";
      else if (param(0, 0) == 5)
        replies_ += "\x1b[0n";
      break;
    case 'I':
      for (int i = 0; i < n; ++i) control(9);
      break;
    case 'Z':
      for (int i = 0; i < n && p.column > 1; ++i) {
        do --p.column;
        while (p.column > 1 && !tabStops_[size_t(p.column)]);
      }
      break;
    case 'g':
      if (param(0, 0) == 0) tabStops_[size_t(p.column)] = false;
      else if (param(0, 0) == 3) std::fill(tabStops_.begin(), tabStops_.end(), false);
      break;
    default: break;
  }
}

void ScreenModel::selectGraphicRendition() {
  // An empty list reads as 0, so ESC [ m resets the colours. That reset leaves the glyph font
  // alone; code 10 ends it.
  const std::vector<int> values = paramList(0);
  for (size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      fgBase_ = 7;
      bold_ = blink_ = reverse_ = false;
      bg_ = 0;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 21 || v == 22) {
      bold_ = false;
    } else if (v == 5 || v == 6) {
      blink_ = true;
    } else if (v == 25) {
      blink_ = false;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v == 27) {
      reverse_ = false;
    } else if (v == 10) {
      glyphFont_ = false;
    } else if (v == 11 || v == 12) {
      glyphFont_ = true;
    } else if (v >= 30 && v <= 37) {
      // For 1;31 bold is set and 31 gives PC red, 4, so foreground() returns 12.
      fgBase_ = ansiToPc[size_t(v - 30)];
    } else if (v == 39) {
      fgBase_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = ansiToPc[size_t(v - 40)];
    } else if (v == 49) {
      bg_ = 0;
    } else if (v >= 90 && v <= 97) {
      fgBase_ = uint8_t(ansiToPc[size_t(v - 90)] + 8);
    } else if (v >= 100 && v <= 107) {
      bg_ = uint8_t(ansiToPc[size_t(v - 100)] + 8);
    } else if (v == 38 || v == 48) {
      int kind = i + 1 < values.size() ? values[i + 1] : 0;  // 5;n or 2;r;g;b: not on a PC
      // The colour's arguments are skipped so that they are not taken for codes: in 38;5;196;1 the
      // 5 would mean blink, while the final 1 still sets bold.
      i += kind == 5 ? 2 : kind == 2 ? 4 : 0;
    }
  }
}

// Splits a PC attribute byte: 0x9E gives foreground 14, background 1 and blink. Bold is cleared
// because the foreground's four bits already hold the brightness.
void ScreenModel::setAvatarAttribute(uint8_t attribute) {
  fgBase_ = attribute & 0x0F;
  bold_ = false;
  bg_ = (attribute >> 4) & 0x07;
  blink_ = (attribute & 0x80) != 0;
  reverse_ = false;
}

void ScreenModel::avatarDone() {
  // feed() comes here only once the expected arguments are in, so the indexes used below exist.
  // The cast keeps bytes from 128 up positive.
  const auto arg = [&](size_t i) { return int(uint8_t(avatarArgs_[i])); };
  Position& p = cursor_;
  switch (avatarCommand_) {
    case 1: setAvatarAttribute(uint8_t(arg(0))); break;
    case 2: blink_ = true; break;
    case 3: p.row = std::max(p.row - 1, 1); break;
    case 4: p.row = std::min(p.row + 1, rows_); break;
    case 5: p.column = std::max(p.column - 1, 1); break;
    case 6: p.column = std::min(p.column + 1, columns_); break;
    case 7: eraseCells(p.row, p.column, columns_); break;
    case 8: moveTo(arg(0), arg(1)); break;
    default: break;  // area and insert commands: the door never sends them
  }
}

std::string ScreenModel::rowText(int row) const {
  std::string s;
  for (int c = 1; c <= columns_; ++c) s += char(cell(row, c).ch);
  return s;
}

std::string ScreenModel::rowTrimmed(int row) const {
  std::string s = rowText(row);
  // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Comes out shorter than count where the right edge cuts it off.
std::string ScreenModel::textAt(int row, int column, int count) const {
  std::string s;
  for (int c = column; c < column + count && c <= columns_; ++c) s += char(cell(row, c).ch);
  return s;
}

// Drops blank rows at the bottom but keeps those between or above text, so line numbers still
// match screen rows.
std::string ScreenModel::text() const {
  std::string out;
  int last = rows_;
  while (last > 0 && rowTrimmed(last).empty()) --last;
  for (int r = 1; r <= last; ++r) {
    out += rowTrimmed(r);
    if (r < last) out += '\n';
  }
  return out;
}

std::string ScreenModel::dump() const {
  std::string out = "+" + std::string(size_t(columns_), '-') + "+\n";
  for (int r = 1; r <= rows_; ++r) out += "|" + platform::cp437ToUtf8(rowText(r)) + "|\n";
  out += "+" + std::string(size_t(columns_), '-') + "+ cursor " + std::to_string(cursor_.row) +
         "," + std::to_string(cursor_.column) + "\n";
  return out;
}

// Looks at one row at a time, so text that wraps onto the next row is not found. A cell is one
// byte, hence the offset plus 1 is the column, and the text must be in code page 437.
std::optional<Position> ScreenModel::find(std::string_view text) const {
  if (text.empty()) return std::nullopt;
  for (int r = 1; r <= rows_; ++r) {
    size_t at = rowText(r).find(text);
    if (at != std::string::npos) return Position{r, int(at) + 1};
  }
  return std::nullopt;
}

// Empties the store while handing it over, so that an answer goes out once.
std::string ScreenModel::takeReplies() { return std::exchange(replies_, {}); }

}  // namespace gabbler::caller
