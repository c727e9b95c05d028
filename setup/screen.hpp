// The setup's screen: text at a current row and column in a current colour, the page
// frame with its status line, and waiting for keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/setup_state.hpp"

namespace gabbler {

namespace colour {
constexpr uint8_t black = 0;
constexpr uint8_t blue = 1;
constexpr uint8_t cyan = 3;
constexpr uint8_t lightGrey = 7;
constexpr uint8_t white = 15;
}  // namespace colour

constexpr uint8_t attribute(uint8_t foreground, uint8_t background) {
  return uint8_t(background * 16 + foreground);
}

void setColour(Setup& s, uint8_t foreground, uint8_t background);
void gotoPosition(Setup& s, int row, int column);
// Writes at the current position in the current colour; the column moves on.
void writeText(Setup& s, std::string_view text);
// Writes, then goes to column 1 of the next row.
void writeLine(Setup& s, std::string_view text);

// A line of the setup's teletype output (messages of the start-up, the generation and the
// summary); without a terminal these lines are what the setup prints.
void printMessage(Setup& s, std::string_view text, uint8_t attr = 7);

// The page frame: the first time a full frame (title box, status box); later only rows 4
// to 22 are blanked. Output continues white on black.
void drawPageFrame(Setup& s);
// The status line (row 24) shows `text` from column 3 in the current colour on cyan.
void showStatusLine(Setup& s, std::string_view text);

// The next key, giving the time slice away while none is waiting.
std::string waitKey(Setup& s);

// Box borders of the setup's screens.
std::string boxTop(int innerWidth);
std::string boxBottom(int innerWidth);

}  // namespace gabbler
