// The Console seam: the local screen and keyboard.
//
// The "video memory" is a cell buffer of rows x columns (character, attribute), written
// exactly as the DOS programs wrote screen memory: no scrolling, no cursor movement.
// Besides direct writes there is a teletype stream (the lines the programs printed with
// plain DOS output) that scrolls the buffer. A console with a terminal of its own shows
// the buffer there; a headless one only keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gabbler::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// Scan codes of the extended keys the programs use (key = byte 0 + scan code).
namespace scan {
constexpr uint8_t f1 = 59;
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t pageUp = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t pageDown = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
constexpr uint8_t altR = 19;
constexpr uint8_t altI = 23;
constexpr uint8_t altD = 32;
constexpr uint8_t altH = 35;
constexpr uint8_t altJ = 36;
}  // namespace scan

inline std::string extendedKey(uint8_t scanCode) { return std::string{'\0', char(scanCode)}; }

// Keyboard lock-light bits of the BIOS keyboard flag byte.
namespace keyFlag {
constexpr uint8_t scrollLock = 0x10;
constexpr uint8_t numLock = 0x20;
constexpr uint8_t capsLock = 0x40;
}  // namespace keyFlag

class Console {
 public:
  virtual ~Console() = default;

  virtual int rows() const = 0;
  virtual int columns() const = 0;

  // Direct write of code page 437 bytes at (row, column), 1-based; clipped at the edge.
  virtual void write(int row, int column, std::string_view text, uint8_t attr) = 0;
  virtual Cell cell(int row, int column) const = 0;
  virtual void clear() = 0;  // blanks with attribute 7, cursor home
  virtual void setCursor(int row, int column) = 0;
  virtual int cursorRow() const = 0;
  virtual int cursorColumn() const = 0;
  virtual void showCursor(bool visible) = 0;

  // Teletype output at the cursor: scrolls the buffer at the bottom row.
  virtual void print(std::string_view text, uint8_t attr = 7) = 0;
  void printLine(std::string_view text, uint8_t attr = 7) {
    print(text, attr);
    print("\r\n", attr);
  }

  // Shows what changed since the last refresh (a no-op without a terminal).
  virtual void refresh() = 0;

  // One key, or "" when none waits: one byte, or byte 0 + scan code for extended keys.
  virtual std::string readKey() = 0;
  // The descriptor the idle step polls for local keys, -1 when there is no keyboard.
  virtual int pollDescriptor() const = 0;

  // The keyboard flag byte (lock lights).
  virtual uint8_t keyboardFlags() const = 0;
  virtual void setKeyboardFlags(uint8_t flags) = 0;

  // Around a shell: give the terminal back, and take it again (redrawing everything).
  virtual void suspend() = 0;
  virtual void resume() = 0;

  // Copies of the whole buffer (screen save and restore around a shell).
  virtual std::vector<Cell> snapshot() const = 0;
  virtual void restore(const std::vector<Cell>& cells) = 0;

  // Row text as characters (tests and headless echo).
  std::string rowText(int row) const;
};

// The cell buffer and teletype logic shared by every console.
class CellConsole : public Console {
 public:
  CellConsole(int rows, int columns);

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  void write(int row, int column, std::string_view text, uint8_t attr) override;
  Cell cell(int row, int column) const override;
  void clear() override;
  void setCursor(int row, int column) override;
  int cursorRow() const override { return cursorRow_; }
  int cursorColumn() const override { return cursorColumn_; }
  void showCursor(bool visible) override { cursorVisible_ = visible; }
  bool cursorShown() const { return cursorVisible_; }
  void print(std::string_view text, uint8_t attr) override;
  void refresh() override {}
  uint8_t keyboardFlags() const override { return keyFlags_; }
  void setKeyboardFlags(uint8_t flags) override { keyFlags_ = flags; }
  void suspend() override {}
  void resume() override {}
  std::vector<Cell> snapshot() const override { return cells_; }
  void restore(const std::vector<Cell>& cells) override;

 protected:
  // Called for every completed teletype line (headless echo).
  virtual void lineCompleted(const std::string&) {}
  void resize(int rows, int columns);
  void scrollUp();

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  uint8_t keyFlags_ = 0;
  std::string currentLine_;
};

// No terminal: the buffer is kept; with `echo` set, every teletype line also goes to
// standard output as plain text (so "gbsetup /R" works in scripts).
class HeadlessConsole : public CellConsole {
 public:
  explicit HeadlessConsole(bool echo, int rows = 25, int columns = 80)
      : CellConsole(rows, columns), echo_(echo) {}
  std::string readKey() override { return {}; }
  int pollDescriptor() const override { return -1; }

 protected:
  void lineCompleted(const std::string& line) override;

 private:
  bool echo_;
};

// Code page 437 to Unicode, for showing the buffer on a UTF-8 terminal and in tests.
char32_t cp437ToUnicode(uint8_t c);
std::string cp437ToUtf8(std::string_view text);

}  // namespace gabbler::platform
