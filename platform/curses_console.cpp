// Shows a PC-style cell buffer on a real terminal through ncurses and turns the terminal's bytes
// into BIOS keys. open() starts curses and builds the object, whose constructor picks input modes,
// colours and key sequences. Drawing calls work on the inherited cells; refresh() compares these
// with shown_ and sends the differences through drawCell(). readKey() refreshes first, then reads
// fd_ itself and lets decoder_ assemble keys, so input bypasses curses. Between suspend() and
// resume() nothing is drawn, and the destructor gives the terminal back, with the last text on it
// if asked.
#define NCURSES_WIDECHAR 1
// Without this, curses.h defines clear() and refresh() as macros, which would rewrite the method
// definitions below.
#define NCURSES_NOMACROS 1
#include "platform/curses_console.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace gabbler::platform {

// Frees nothing by itself: the console's destructor, or open() on failure, releases the screen
// first and then its streams.
struct CursesConsole::Screen {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
};

namespace {

// PC colour numbers (blue = 1, red = 4) to curses colour numbers (red = 1, blue = 4).
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair 0 is fixed to light grey on black, the PC's attribute 7: that combination uses it,
// and black on black takes its number instead.
short pairNumber(int index, int lightGrey) {
  // Swapping 0 and 7 keeps the numbering one to one: 7 gives 0, 0 gives 7, and 30 stays 30.
  if (index == lightGrey) return 0;
  if (index == 0) return short(lightGrey);
  return short(index);
}

// tigetstr() answers null for a capability the terminal lacks and (char*)-1 for a name that is not
// a string capability.
bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1) && *s; }

// Line drawing on a terminal without UTF-8: the alternate character set.
chtype lineDrawing(uint8_t c) {
  // Double and mixed lines fold into the single-line form, so 201 and 218 give the same corner.
  // The ACS values come from a table that newterm() fills, so call this only after it; 0 means
  // there is no such glyph.
  switch (c) {
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 184: case 183: return ACS_URCORNER;
    case 192: case 200: case 212: case 211: return ACS_LLCORNER;
    case 217: case 188: case 190: case 189: return ACS_LRCORNER;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 219: case 220: case 221: case 222: case 223: return ACS_BLOCK;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 254: case 249: case 250: return ACS_BULLET;
    case 248: return ACS_DEGREE;
    case 241: return ACS_PLMINUS;
    default: return 0;
  }
}

// Plain-text form of a code page 437 row for a terminal without UTF-8.
char asciiFallback(uint8_t c) {
  if (c >= 32 && c < 127) return char(c);
  switch (c) {
    case 196: case 205: return '-';
    case 179: case 186: return '|';
    case 254: case 249: case 250: return '*';
    // Other characters with a line-drawing form, such as corners and blocks, become '+'; the rest
    // become a space, so columns stay aligned.
    default: return lineDrawing(c) ? '+' : ' ';
  }
}

}  // namespace

std::unique_ptr<CursesConsole> CursesConsole::open(int fd, const CursesOptions& options) {
  const char* term = std::getenv("TERM");
  if (fd < 0 || term == nullptr || *term == 0) {
    // The descriptor is taken over from the start, so failure paths close it too.
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // Only the character type follows the user's locale: number formatting stays "C".
  std::setlocale(LC_CTYPE, "");
  auto screen = std::make_unique<Screen>();
  // Each stream gets its own duplicate because fclose() closes the descriptor under it; fd itself
  // stays open for poll, read and ioctl.
  int outFd = ::dup(fd);
  int inFd = ::dup(fd);
  screen->out = outFd >= 0 ? ::fdopen(outFd, "w") : nullptr;
  screen->in = inFd >= 0 ? ::fdopen(inFd, "r") : nullptr;
  if (screen->out) screen->screen = newterm(term, screen->out, screen->in);
  if (!screen->screen || !validString(tigetstr(const_cast<char*>("cup")))) {
    if (screen->screen) {
      endwin();
      delscreen(screen->screen);
    }
    // An opened stream owns its duplicate; where fdopen() failed, the bare descriptor still has to
    // be closed.
    if (screen->out) std::fclose(screen->out); else if (outFd >= 0) ::close(outFd);
    if (screen->in) std::fclose(screen->in); else if (inFd >= 0) ::close(inFd);
    ::close(fd);
    return nullptr;
  }
  set_term(screen->screen);
  int rows = options.rows > 0 ? options.rows : (LINES > 0 ? LINES : 25);
  std::unique_ptr<CursesConsole> console(new CursesConsole(rows, fd, options));
  // The constructor has run without screen_: it may use only the current curses screen.
  console->screen_ = std::move(screen);
  return console;
}

CursesConsole::CursesConsole(int rows, int fd, const CursesOptions& options)
    : CellConsole(rows, 80), fd_(fd), options_(options) {
  // cbreak() delivers bytes at once but leaves Ctrl-C and Ctrl-Z as signals; raw() passes them on
  // as input.
  if (options.interruptKey)
    cbreak();
  else
    raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // the terminal sends its documented key sequences
  meta(stdscr, TRUE);
  typeahead(-1);         // we read the keyboard ourselves; never hold output back for it
  leaveok(stdscr, FALSE);

  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && std::strcmp(codeset, "UTF-8") == 0;
  // Replaced before the loop below, since sequences added to the old decoder would be lost.
  decoder_ = KeyDecoder(utf8_);
  // The terminal's own sequences, where terminfo knows them, take precedence.
  static const std::pair<const char*, uint8_t> keys[] = {
      {"kcuu1", scan::up},     {"kcud1", scan::down},    {"kcub1", scan::left},
      {"kcuf1", scan::right},  {"khome", scan::home},    {"kend", scan::end},
      {"kich1", scan::insert}, {"kdch1", scan::del},     {"kpp", scan::pageUp},
      {"knp", scan::pageDown}, {"kf1", 59}, {"kf2", 60}, {"kf3", 61}, {"kf4", 62},
      {"kf5", 63}, {"kf6", 64}, {"kf7", 65}, {"kf8", 66}, {"kf9", 67}, {"kf10", 68}};
  for (const auto& [capability, code] : keys) {
    const char* sequence = tigetstr(const_cast<char*>(capability));
    if (validString(sequence)) decoder_.addSequence(sequence, extendedKey(code));
  }

  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      colourMode_ = 16;
      // The index is background * 16 + foreground, as drawCell() computes it. Index 30 is
      // foreground 14 on background 1: bright yellow, 3 + 8 = 11, on blue, 4.
      for (int index = 0; index < 128; ++index) {
        short pair = pairNumber(index, 7);
        if (pair == 0) continue;
        int fg = index % 16, bg = index / 16;
        init_pair(pair, short(cursesColour[fg % 8] + (fg >= 8 ? 8 : 0)), cursesColour[bg]);
      }
    } else if (COLOR_PAIRS >= 64) {
      colourMode_ = 8;
      // Only the eight base foregrounds get pairs here; drawCell() adds bold for 8 to 15.
      for (int index = 0; index < 64; ++index) {
        short pair = pairNumber(index, 7);
        if (pair != 0) init_pair(pair, cursesColour[index % 8], cursesColour[index / 8]);
      }
    }
  }

  char leds = 0;
  // The query works on a Linux virtual console but fails on a pseudo-terminal, which then gets no
  // keyboard lights.
  virtualConsole_ = ::ioctl(fd_, KDGETLED, &leds) == 0;
  // The flag byte starts as the lights are, so lights put back after a page are the real ones.
  if (virtualConsole_) {
    if (leds & LED_SCR) keyFlags_ |= keyFlag::scrollLock;
    if (leds & LED_NUM) keyFlags_ |= keyFlag::numLock;
    if (leds & LED_CAP) keyFlags_ |= keyFlag::capsLock;
  }
  // refresh() indexes both buffers alike, so the sizes must match. redrawAll_ starts true, so
  // these blanks are not mistaken for the terminal's real contents.
  shown_.assign(cells_.size(), Cell{});
}

CursesConsole::~CursesConsole() {
  if (ledsChanged_) ::ioctl(fd_, KDSETLED, 0xFF);  // back to the real lock states
  // After suspend() curses has already ended and the terminal must not be drawn on.
  if (!suspended_) {
    const bool asText = options_.leaveScreenBehind && !drawnSinceClear_;
    if (asText) {
      cells_.assign(cells_.size(), Cell{});  // the text follows as plain lines instead
      cursorRow_ = cursorColumn_ = 1;
    }
    refresh();
    endwin();
  }
  // Runs after endwin(), so the text lands on the normal screen, and before delscreen(), because
  // it still queries terminfo.
  if (options_.leaveScreenBehind) writeScreenBehind();
  delscreen(screen_->screen);
  std::fclose(screen_->out);
  if (screen_->in) std::fclose(screen_->in);
  ::close(fd_);
}

void CursesConsole::clear() {
  CellConsole::clear();
  transcript_.clear();
  drawnSinceClear_ = false;
}

void CursesConsole::write(int row, int column, std::string_view text, uint8_t attr) {
  CellConsole::write(row, column, text, attr);
  // Stays set until the next clear(): from now on the transcript no longer describes the whole
  // screen.
  drawnSinceClear_ = true;
}

void CursesConsole::lineCompleted(const std::string& line) {
  if (!options_.leaveScreenBehind) return;
  // Only the latest 500 lines are kept; the oldest goes first.
  if (transcript_.size() >= 500) transcript_.erase(transcript_.begin());
  transcript_.push_back(line);
}

void CursesConsole::drawCell(int row, int column, const Cell& cell) {
  // Rows and columns count from 1. Cells beyond a smaller terminal are skipped; a later resize
  // redraws everything, so they appear then.
  if (row > LINES || column > COLS) return;
  // Attribute 0x9E is blink, background 1, foreground 14: pair 30 with 16 colours, pair 14 plus
  // bold with 8, reverse plus bold with none.
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colourMode_ == 16) {
    pair = pairNumber(bg * 16 + fg, 7);
  } else if (colourMode_ == 8) {
    pair = pairNumber(bg * 8 + (fg & 7), 7);
    if (fg >= 8) attrs |= A_BOLD;
  } else {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg >= 8) attrs |= A_BOLD;
  }
  if (utf8_) {
    wchar_t text[2] = {wchar_t(cp437ToUnicode(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &cc);
  } else {
    chtype ch = lineDrawing(cell.ch);
    if (!ch) ch = chtype(static_cast<unsigned char>(asciiFallback(cell.ch)));
    mvwaddch(stdscr, row - 1, column - 1, ch | attrs | COLOR_PAIR(pair));
  }
}

bool CursesConsole::checkResize() {
  struct winsize size {};
  if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  if (size.ws_row == LINES && size.ws_col == COLS) return false;
  // Updates LINES and COLS, so the next check finds no difference. The cell buffer keeps its own
  // size.
  resizeterm(size.ws_row, size.ws_col);
  return true;
}

void CursesConsole::refresh() {
  if (suspended_ || terminalGone_) return;
  if (checkResize()) redrawAll_ = true;
  bool changed = false;
  if (redrawAll_) {
    werase(stdscr);
    // Makes doupdate() repaint from scratch instead of trusting its record of the screen, which is
    // stale after another program has written there.
    clearok(curscr, TRUE);
    changed = true;
  }
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c) {
      const size_t i = size_t((r - 1) * columns_ + (c - 1));
      if (!redrawAll_ && cells_[i] == shown_[i]) continue;
      drawCell(r, c, cells_[i]);
      shown_[i] = cells_[i];
      changed = true;
    }
  }
  redrawAll_ = false;
  const int visible = cursorVisible_ ? 1 : 0;
  // The shown values start at -1, so the first refresh sets the cursor whatever its state.
  if (visible != shownCursorVisible_) {
    curs_set(visible);
    shownCursorVisible_ = visible;
    changed = true;
  }
  if (cursorRow_ != shownCursorRow_ || cursorColumn_ != shownCursorColumn_) changed = true;
  if (!changed) return;
  shownCursorRow_ = cursorRow_;
  shownCursorColumn_ = cursorColumn_;
  // The cursor may lie outside a small terminal, where wmove() would fail; it is held at the edge.
  const int row = cursorRow_ <= LINES ? cursorRow_ : LINES;
  const int column = cursorColumn_ <= COLS ? cursorColumn_ : COLS;
  wmove(stdscr, row - 1, column - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

std::string CursesConsole::readKey() {
  refresh();
  const auto now = std::chrono::steady_clock::now();
  if (!terminalGone_) {
    struct pollfd p {fd_, POLLIN, 0};
    // A timeout of 0 means this never waits; callers wait on pollDescriptor().
    if (::poll(&p, 1, 0) > 0) {
      char buffer[256];
      ssize_t n = (p.revents & POLLIN) ? ::read(fd_, buffer, sizeof buffer) : 0;
      if (n > 0) {
        decoder_.feed(std::string_view(buffer, size_t(n)));
        lastInput_ = now;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminalGone_ = true;  // hung up: no more keys, and nothing to poll
      }
    }
  }
  // Right after input the difference is 0, so an unfinished sequence may still grow; after 50 ms,
  // or once the terminal is gone, the decoder is told to wait no longer.
  return decoder_.next(terminalGone_ || now - lastInput_ >= escapeDelay);
}

void CursesConsole::setKeyboardFlags(uint8_t flags) {
  CellConsole::setKeyboardFlags(flags);
  if (!virtualConsole_) return;
  char leds = 0;
  if (flags & keyFlag::scrollLock) leds |= LED_SCR;
  if (flags & keyFlag::numLock) leds |= LED_NUM;
  if (flags & keyFlag::capsLock) leds |= LED_CAP;
  // Noted only on success, so the destructor resets just the lights that were really changed.
  if (::ioctl(fd_, KDSETLED, leds) == 0) ledsChanged_ = true;
}

void CursesConsole::suspend() {
  if (suspended_) return;
  // Saves the curses terminal modes for reset_prog_mode() in resume(), so it must come before
  // endwin().
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void CursesConsole::resume() {
  if (!suspended_) return;
  // Cleared first, because refresh() returns at once while it is set.
  suspended_ = false;
  reset_prog_mode();
  redrawAll_ = true;
  refresh();
}

void CursesConsole::writeScreenBehind() {
  // Teletype output (the summary, an error) is written out again as plain lines, in full.
  // A screen drawn in place stays on a terminal without an alternate screen; one with an
  // alternate screen drops it when curses ends, so its rows are written out.
  std::vector<std::string> lines;
  if (!drawnSinceClear_) {
    lines = transcript_;
    // The unfinished line has not reached lineCompleted() yet, so it is added here.
    if (!currentLine_.empty()) lines.push_back(currentLine_);
  } else if (validString(tigetstr(const_cast<char*>("smcup")))) {
    for (int r = 1; r <= rows_; ++r) lines.push_back(rowText(r));
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  }
  std::string out;
  for (std::string line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (utf8_) {
      out += cp437ToUtf8(line);
    } else {
      for (char c : line) out += asciiFallback(uint8_t(c));
    }
    out += '\n';
  }
  const char* p = out.data();
  size_t left = out.size();
  while (left > 0) {
    // A write may take only part of the text, so the loop goes on from there; a signal means
    // retry, another error gives up quietly.
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= size_t(n);
  }
}

}  // namespace gabbler::platform
