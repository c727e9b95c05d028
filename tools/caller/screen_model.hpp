// What a caller's terminal shows: a grid of cells (code page 437 character, foreground,
// background) and a cursor, rebuilt from the bytes a door or a curses program sends.
//
// One decoder follows everything such a terminal meets, the way a BBS terminal program
// with ANSI and Avatar support does:
// - plain ASCII: CR, LF (down only, scrolling at the bottom), BS (never past column 1),
//   FF (clear, home), HT, BEL (counted); other control bytes are shown as their PC glyphs;
// - ANSI (as ANSI.SYS and the terminfo entry "ansi"): cursor moves, erase, insert and
//   delete of lines and characters, scroll regions and scrolling, repeat, save and restore,
//   SGR colours, the PC font switch (SGR 11: control bytes become glyphs). "ESC[2J" also
//   homes the cursor, and writing the last column wraps at once (no pending wrap);
// - Avatar/0: ^V^A attribute, ^V^B blink, ^V^C..^V^F cursor moves, ^V^G clear to end of
//   line, ^V^H row column, ^Y repeat, ^L clear (attribute back to cyan).
// Bytes are kept as code page 437. With `utf8` set, UTF-8 sequences (a curses program in a
// UTF-8 locale) are mapped back to code page 437 ('?' when there is no such glyph).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gabbler::caller {

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t fg = 7;         // PC colour 0 to 15 (bold counts as the bright half)
  uint8_t bg = 0;         // PC colour 0 to 7 (8 to 15 only from ANSI 100 to 107)
  bool blink = false;
  bool reverse = false;   // ANSI SGR 7 was on: the terminal shows fg and bg swapped
  bool operator==(const ScreenCell&) const = default;
};

struct Position {
  int row = 1;
  int column = 1;
  bool operator==(const Position&) const = default;
};

class ScreenModel {
 public:
  explicit ScreenModel(int rows = 24, int columns = 80);

  // Decoding options.
  bool decodeAnsi = true;
  bool decodeAvatar = true;
  bool utf8 = false;
  // "ESC[2J" homes the cursor as ANSI-BBS terminals do; off, it leaves the cursor where it
  // was, as xterm-family terminals (xterm, tmux, GNOME Terminal, PuTTY) do.
  bool homeOnClear = true;

  // Decodes more output; sequences may be split anywhere between calls.
  void feed(std::string_view bytes);
  void reset();  // blank screen, default colours, cursor home, decoder idle

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const ScreenCell& cell(int row, int column) const;  // 1-based; outside: a blank cell
  Position cursor() const { return cursor_; }
  int cursorRow() const { return cursor_.row; }
  int cursorColumn() const { return cursor_.column; }
  bool cursorVisible() const { return cursorVisible_; }
  int bells() const { return bells_; }

  // Row text, code page 437 bytes: the whole width, or with trailing blanks cut.
  std::string rowText(int row) const;
  std::string rowTrimmed(int row) const;
  // `count` characters of a row from `column` on.
  std::string textAt(int row, int column, int count) const;
  // Every row trimmed, joined with "\n" (trailing empty rows left out).
  std::string text() const;
  // UTF-8 picture with a frame and the cursor, for failure messages.
  std::string dump() const;

  // First place (row by row) where `text` stands on one row.
  std::optional<Position> find(std::string_view text) const;
  bool contains(std::string_view text) const { return find(text).has_value(); }

  // Answers the terminal owes the program (cursor position reports); taking clears them.
  std::string takeReplies();

 private:
  enum class State { ground, escape, escapeIntermediate, csi, avatarCommand, avatarArgs,
                     repeatChar, repeatCount, utf8 };

  ScreenCell& at(int row, int column);
  ScreenCell blankCell() const;
  uint8_t foreground() const;
  void put(uint8_t ch);
  void control(uint8_t byte);
  void lineFeed();
  void reverseLineFeed();
  void scrollUp(int top, int bottom, int count);
  void scrollDown(int top, int bottom, int count);
  void eraseCells(int row, int from, int to);
  void clearScreen();
  void moveTo(int row, int column);
  void escapeFinal(uint8_t byte);
  void csiFinal(uint8_t byte);
  void selectGraphicRendition();
  void avatarDone();
  int param(size_t index, int fallback) const;  // missing or empty: fallback
  std::vector<int> paramList(int emptyValue) const;
  void setAvatarAttribute(uint8_t attribute);
  void utf8Byte(uint8_t byte);

  int rows_;
  int columns_;
  std::vector<ScreenCell> cells_;
  Position cursor_;
  bool cursorVisible_ = true;
  int bells_ = 0;
  int scrollTop_ = 1;
  int scrollBottom_;
  bool autoWrap_ = true;
  std::vector<bool> tabStops_;

  // Graphic rendition now in force.
  uint8_t fgBase_ = 7;   // without bold
  bool bold_ = false;
  uint8_t bg_ = 0;
  bool blink_ = false;
  bool reverse_ = false;
  bool glyphFont_ = false;  // SGR 11/12: control bytes are glyphs
  uint8_t lastPrinted_ = ' ';

  struct Saved {
    Position cursor;
    uint8_t fgBase;
    bool bold;
    uint8_t bg;
    bool blink;
    bool reverse;
  } saved_{};

  State state_ = State::ground;
  std::string params_;      // CSI parameter bytes
  char privateMarker_ = 0;  // CSI "?", ">", ...
  bool csiIgnored_ = false; // a form the model does not know: dropped at its final byte
  uint8_t avatarCommand_ = 0;
  std::string avatarArgs_;
  size_t avatarWanted_ = 0;
  uint8_t repeatChar_ = 0;
  char32_t utf8Code_ = 0;
  int utf8Left_ = 0;
  std::string replies_;
};

// Code page 437 byte for a Unicode code point, '?' when there is none.
uint8_t unicodeToCp437(char32_t code);

}  // namespace gabbler::caller
