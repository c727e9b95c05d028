// curses_probe: a small curses program for testing the scripted caller's screen model
// against what curses really sends. It draws in steps (each started by a key from the
// caller): frames and colours, a scrolled region, inserted and deleted lines, erasing,
// the bottom-right corner, a cleared screen. Before each refresh it writes its own idea of
// the screen, one line of code page 437 per row with trailing blanks cut, to
// DIR/step<N>.txt.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <locale.h>

#include <cstdio>
#include <string>

#include "tools/caller/screen_model.hpp"

namespace {

void dump(const std::string& dir, int step) {
  std::string path = dir + "/step" + std::to_string(step) + ".txt";
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return;
  for (int r = 0; r < LINES; ++r) {
    std::string row;
    for (int c = 0; c < COLS; ++c) {
      cchar_t cell;
      wchar_t text[CCHARW_MAX + 1] = {};
      attr_t attrs;
      short pair;
      mvin_wch(r, c, &cell);
      getcchar(&cell, text, &attrs, &pair, nullptr);
      row += char(gabbler::caller::unicodeToCp437(text[0] ? char32_t(text[0]) : U' '));
    }
    row.erase(row.find_last_not_of(' ') + 1);
    std::fprintf(f, "%s\n", row.c_str());
  }
  std::fclose(f);
  std::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: curses_probe DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  init_pair(1, COLOR_RED, COLOR_BLUE);

  mvaddwstr(0, 0, L"\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2510");
  mvaddwstr(1, 0, L"\u2502Hello \u2502");
  mvaddwstr(2, 0, L"\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2518");
  attron(COLOR_PAIR(1) | A_BOLD);
  mvaddstr(4, 2, "Red");
  attroff(COLOR_PAIR(1) | A_BOLD);
  for (int r = 6; r < 22; ++r) mvprintw(r, 0, "line %02d of the scrolling part", r);
  mvaddwstr(22, 0, L"\u2591\u2592\u2593\u2588\u25A0 step 0");
  dump(dir, 0);
  refresh();

  getch();  // a region scrolls up by three lines
  setscrreg(6, 21);
  scrollok(stdscr, TRUE);
  scrl(3);
  scrollok(stdscr, FALSE);
  setscrreg(0, LINES - 1);
  mvaddstr(22, 6, "step 1");
  dump(dir, 1);
  refresh();

  getch();  // a line inserted, another deleted
  move(8, 0);
  insertln();
  mvaddstr(8, 0, "inserted");
  move(12, 0);
  deleteln();
  mvaddstr(22, 6, "step 2");
  dump(dir, 2);
  refresh();

  getch();  // erasing, writing in the middle of a row, the bottom-right corner
  move(4, 0);
  clrtoeol();
  mvaddstr(10, 20, "middle");
  mvaddch(LINES - 1, COLS - 1, 'Z');
  mvaddstr(22, 6, "step 3");
  dump(dir, 3);
  refresh();

  getch();  // a clear screen
  clear();
  mvaddstr(0, 0, "cleared, step 4");
  dump(dir, 4);
  refresh();

  getch();
  endwin();
  return 0;
}
