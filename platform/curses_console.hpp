// The local console on a real terminal, through ncursesw.
//
// The cell buffer stays the model; refresh() shows the cells that changed since the last
// refresh in PC colours (attribute = background * 16 + foreground, bit 7 blink), code page
// 437 shown as Unicode on a UTF-8 terminal and as line-drawing characters elsewhere. Keys
// are read from the terminal directly and decoded into BIOS keys (KeyDecoder); curses only
// draws.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"

namespace gabbler::platform {

struct CursesOptions {
  int rows = 0;                    // rows of the cell buffer; 0: the terminal's height
  bool interruptKey = false;       // Ctrl-C and Ctrl-Z act as signals (the setup)
  bool leaveScreenBehind = false;  // after the program: the last screen stays readable
};

class CursesConsole : public CellConsole {
 public:
  // Drives the terminal open on `fd` (taken over, closed at the end). Gives nullptr when
  // the terminal is unknown or cannot place the cursor.
  static std::unique_ptr<CursesConsole> open(int fd, const CursesOptions& options);
  ~CursesConsole() override;

  void clear() override;
  void write(int row, int column, std::string_view text, uint8_t attr) override;
  void refresh() override;
  std::string readKey() override;
  int pollDescriptor() const override { return terminalGone_ ? -1 : fd_; }
  void setKeyboardFlags(uint8_t flags) override;
  void suspend() override;
  void resume() override;

  // How long the decoder waits after an ESC for the rest of a key sequence.
  static constexpr std::chrono::milliseconds escapeDelay{50};

 protected:
  void lineCompleted(const std::string& line) override;

 private:
  struct Screen;
  CursesConsole(int rows, int fd, const CursesOptions& options);
  void drawCell(int row, int column, const Cell& cell);
  bool checkResize();
  void writeScreenBehind();

  int fd_;
  CursesOptions options_;
  std::unique_ptr<Screen> screen_;
  std::vector<Cell> shown_;
  bool redrawAll_ = true;
  bool suspended_ = false;
  bool terminalGone_ = false;
  bool utf8_ = false;
  int colourMode_ = 0;  // 0 none, 8 or 16 colours
  int shownCursorRow_ = -1;
  int shownCursorColumn_ = -1;
  int shownCursorVisible_ = -1;
  bool virtualConsole_ = false;
  bool ledsChanged_ = false;
  // The teletype lines since the last clear, while nothing else was drawn: the screen
  // left behind is then this text in full, however far it scrolled.
  std::vector<std::string> transcript_;
  bool drawnSinceClear_ = false;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastInput_{};
};

}  // namespace gabbler::platform
