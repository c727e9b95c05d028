/*
 * Draws the setup's text screen on the console and waits for keys. Position, colour and status
 * text are kept in s.screen; writeText and writeLine use and advance them, while printMessage
 * bypasses them. drawPageFrame gives a page its empty area between the title box and the status
 * box.
 */
#include "setup/screen.hpp"

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/idle.hpp"

namespace gabbler {

namespace {

// Line codes of the PC character set (code page 437), like the corner codes in boxTop and
// boxBottom.
constexpr char horizontal = char(196);
constexpr char vertical = char(179);

uint8_t currentAttribute(const Setup& s) {
  return attribute(s.screen.foreground, s.screen.background);
}

}  // namespace

void setColour(Setup& s, uint8_t foreground, uint8_t background) {
  s.screen.foreground = foreground;
  s.screen.background = background;
}

void gotoPosition(Setup& s, int row, int column) {
  s.screen.row = row;
  s.screen.column = column;
}

void writeText(Setup& s, std::string_view text) {
  s.os.console->write(s.screen.row, s.screen.column, text, currentAttribute(s));
  // The column grows by the number of bytes written, and nothing wraps at the edge.
  s.screen.column += int(text.size());
}

void writeLine(Setup& s, std::string_view text) {
  writeText(s, text);
  gotoPosition(s, s.screen.row + 1, 1);
}

void printMessage(Setup& s, std::string_view text, uint8_t attr) {
  s.os.console->printLine(text, attr);
}

std::string boxTop(int innerWidth) {
  return char(218) + std::string(size_t(innerWidth), horizontal) + char(191);
}

std::string boxBottom(int innerWidth) {
  return char(192) + std::string(size_t(innerWidth), horizontal) + char(217);
}

void drawPageFrame(Setup& s) {
  platform::Console& console = *s.os.console;
  // The boxes are drawn once only. Code that overwrites them must reset frameDrawn to get them
  // back.
  if (!s.screen.frameDrawn) {
    console.clear();
    const uint8_t frame = attribute(colour::white, colour::cyan);
    const std::string title = std::string(" Gabbler SETUP ") + versionText + ",";
    console.write(1, 1, boxTop(77), frame);
    console.write(2, 1, vertical + padRight(title, 77) + vertical, frame);
    console.write(3, 1, boxBottom(77), frame);
    console.write(23, 1, boxTop(77), frame);
    console.write(24, 1, vertical + std::string(77, ' ') + vertical, frame);
    console.write(25, 1, boxBottom(77), frame);
    // Needed before showStatusLine, which takes its foreground from the current colour.
    setColour(s, colour::white, colour::cyan);
    showStatusLine(s, s.screen.statusText);
    s.screen.frameDrawn = true;
    setColour(s, colour::white, colour::black);
    gotoPosition(s, 4, 1);
    return;
  }
  // Rows 4 to 22 lie between the boxes, and 79 columns are the full box width of 77 plus two
  // borders. Output then starts on row 5, not on row 4 as after the first drawing.
  for (int row = 4; row <= 22; ++row)
    console.write(row, 1, std::string(79, ' '), attribute(colour::cyan, colour::black));
  setColour(s, colour::white, colour::black);
  gotoPosition(s, 5, 1);
}

void showStatusLine(Setup& s, std::string_view text) {
  s.screen.statusText = std::string(text);
  // 76 characters from column 3 end at column 78, just inside the right border. The padding wipes
  // the rest of a longer earlier text.
  s.os.console->write(24, 3, padRight(cut(text, 76), 76),
                      attribute(s.screen.foreground, colour::cyan));
}

std::string waitKey(Setup& s) {
  while (true) {
    std::string key = s.os.console->readKey();
    if (!key.empty()) return key;
    s.os.console->refresh();
    const int untilNextTick = s.os.clock->millisecondsToNextTick();
    // Sleeps until the next clock tick, but asks for at least 1 millisecond when the clock gives
    // zero or less.
    s.os.idle->wait(untilNextTick > 0 ? untilNextTick : 1);
  }
}

}  // namespace gabbler
