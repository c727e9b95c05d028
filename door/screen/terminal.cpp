/*
 * Draws each display request twice, on the local console and on the caller's terminal, and tracks
 * where the cursor is and which colours are in force. Colour and control codes go through
 * terminalControl, which updates the tracked state, draws locally, then translates the code to
 * ANSI, Avatar or ASCII bytes. Text goes through printText, printLine and printAt, which draw
 * locally in the tracked colours, so a colour has to be set before the text it is for.
 * suppressNextRemote is a one-shot flag shared by both paths: it holds back the caller's copy of
 * one output while the local copy is still drawn.
 */
#include "door/screen/terminal.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/log.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

constexpr char esc = 27;
constexpr int lineWidth = 79;      // what the full-width codes draw: never the 80th column
constexpr uint8_t separatorAttribute = 2;

// Avatar: 22, 1, attribute.
std::string avatarAttribute(int attribute) { return {char(22), char(1), char(attribute)}; }

// Avatar: 25, c, n repeats c n times. The count is one byte, so long runs are split; a run
// of nothing sends nothing (a count of 0 is read as 256 by some terminals).
std::string avatarRepeat(char c, int count) {
  // A count of 300 becomes two runs, 255 and 45; a count of 0 or less never enters the loop.
  std::string out;
  while (count > 0) {
    int n = std::min(count, 255);
    out += {char(25), c, char(n)};
    count -= n;
  }
  return out;
}

char separator(const Door& door) { return char(uint8_t(door.config.separatorChar)); }


// The caller's bytes for one code; `line` when they go out with sendLine (CR LF follows).
struct RemoteBytes {
  std::string text;
  bool line = false;
};

RemoteBytes ansiBytes(const Door& door, int code, int fill) {
  const std::string e(1, esc);
  switch (code) {
    case 2: return {e + "[0;32m"};
    case 3: return {e + "[0;36m"};
    case 4: return {e + "[1;35m"};
    case 15: return {e + "[1;37m"};
    // The other colours are the terminal's default colour: only the local screen shows them.
    case 5: case 6: case 9: case 10: case 11: case 13: case 14: return {e + "[m"};
    case colour::whiteOnGreen: return {e + "[7;37;42m"};
    case colour::whiteOnBlue: return {e + "[7;37;44m"};
    case colour::normalCyan: return {e + "[0m"};
    // ANSI-BBS terminals home the cursor on a clear; xterm-family ones do not.
    case control::clearScreen: return {e + "[2J" + e + "[H"};
    case control::clearToEndOfLine: return {e + "[K"};
    case control::cursorLeft: return {e + "[D"};
    // Step left, overwrite with a space, step left again: the net move is one column, matching the
    // single decrement of cursorColumn.
    case control::eraseLeft: return {"\b \b"};
    case control::separatorLine:
      return {e + "[0;32m" + std::string(lineWidth, separator(door)), true};
    // fill must not be negative here, as size_t would turn it into a huge length; terminalControl
    // raises it to 0 beforehand.
    case control::separatorRun: return {std::string(size_t(fill), separator(door))};
    case control::blankRest: return {std::string(lineWidth, ' ')};
    case control::blankLine: return {std::string(lineWidth, ' '), true};
    case control::newLine: return {"\r\n"};
    default: return {};
  }
}

RemoteBytes avatarBytes(const Door& door, int code, int fill) {
  switch (code) {
    case 2: case 3: case 5: case 6: case 9: case 10: case 11: case 13: case 14: case 15:
      return {avatarAttribute(code)};
    case 4: return {avatarAttribute(12)};
    // The attribute is background times 16 plus foreground: 2 * 16 + 15 = 47 here and 1 * 16 + 15
    // = 31 below, the same pairs applyColourAndCursor tracks.
    case colour::whiteOnGreen: return {avatarAttribute(47)};
    case colour::whiteOnBlue: return {avatarAttribute(31)};
    case colour::normalCyan: return {avatarAttribute(3)};
    case control::clearScreen: return {"\f"};
    // The inner braces list the two bytes of the string; in parentheses they would mean 22 copies
    // of byte 7.
    case control::clearToEndOfLine: return {{char(22), char(7)}};
    case control::cursorLeft: return {{char(22), char(5)}};
    case control::eraseLeft: return {"\b \b"};
    case control::separatorLine:
      return {avatarAttribute(2) + avatarRepeat(separator(door), lineWidth), true};
    case control::separatorRun: return {avatarRepeat(separator(door), fill)};
    case control::blankRest: return {avatarRepeat(' ', lineWidth)};
    case control::blankLine: return {avatarRepeat(' ', lineWidth), true};
    case control::newLine: return {"\r\n"};
    default: return {};
  }
}

RemoteBytes asciiBytes(const Door& door, int code, int fill) {
  switch (code) {
    case control::clearScreen: return {"\f"};
    case control::cursorLeft: return {"\b"};
    case control::eraseLeft: return {"\b \b"};
    case control::separatorLine: return {std::string(lineWidth, separator(door)), true};
    case control::separatorRun: return {std::string(size_t(fill), separator(door))};
    case control::blankRest: return {std::string(lineWidth, ' '), true};
    case control::blankLine: return {std::string(lineWidth, ' '), true};
    case control::newLine: return {"\r\n"};
    default: return {};
  }
}

// A line request with empty text still sends its line end, while an empty plain request, such as a
// colour in ASCII mode, sends nothing.
void send(Door& door, const RemoteBytes& out) {
  if (out.line)
    sendLine(door, out.text);
  else if (!out.text.empty())
    sendString(door, out.text);
}

void writeLocal(Door& door, int row, int column, const std::string& text, uint8_t attribute) {
  door.os.console->write(row, column, text, attribute);
}

// Step 1: colours, and the cursor moves that come before the local drawing.
void applyColourAndCursor(Door& door, int code) {
  TerminalState& t = door.terminal;
  auto colourIs = [&](int foreground, int background) {
    t.currentColour = foreground;
    t.currentBackground = background;
  };
  switch (code) {
    case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 11: case 14: case 15:
      colourIs(code, 0);
      break;
    case 13: colourIs(12, 0); break;
    case colour::normalCyan: colourIs(3, 0); break;
    case colour::whiteOnGreen: colourIs(15, 2); break;
    case colour::whiteOnBlue: colourIs(15, 1); break;
    case control::clearScreen:
      t.cursorRow = 1;
      t.cursorColumn = 1;
      break;
    case control::cursorLeft:
    case control::eraseLeft:
      // Has to happen before the drawing, because eraseLeft blanks the tracked column: from column
      // 10 it steps to 9 and the space lands on 9. Column 1 stays put.
      if (t.cursorColumn > 1) --t.cursorColumn;
      break;
    case control::newLine:
      ++t.cursorRow;
      t.cursorColumn = 1;
      break;
    default: break;
  }
}

// Step 2: the local picture (while the sysop watches), then the moves after the drawing
// and the clamp of the tracked row to the screens.
void drawLocalAndMove(Door& door, int code, int fill) {
  TerminalState& t = door.terminal;
  const SessionState& s = door.session;
  if (s.localView) {
    platform::Console& console = *door.os.console;
    const uint8_t attribute = localAttribute(door);
    switch (code) {
      case control::clearScreen:
        console.clear();
        console.setCursor(1, 1);
        break;
      case control::clearToEndOfLine:
        // Blanks the local row from column 1, whereas the terminal's own code clears from its
        // cursor, so the two pictures agree when the cursor was first put in column 1.
        writeLocal(door, t.cursorRow, 1, std::string(lineWidth, ' '), attribute);
        break;
      case control::separatorLine:
        writeLocal(door, t.cursorRow, 1, std::string(lineWidth, separator(door)),
                   separatorAttribute);
        break;
      case control::separatorRun:
        writeLocal(door, t.cursorRow, t.cursorColumn,
                   std::string(size_t(fill), separator(door)), attribute);
        break;
      case control::blankRest:
      case control::blankLine:
        writeLocal(door, t.cursorRow, t.cursorColumn, std::string(lineWidth, ' '), attribute);
        break;
      case control::eraseLeft:
        writeLocal(door, t.cursorRow, t.cursorColumn, " ", attribute);
        break;
      case control::localCursorOn: console.showCursor(true); break;
      case control::localCursorOff: console.showCursor(false); break;
      default: break;
    }
  }
  switch (code) {
    case control::separatorLine:
    case control::blankLine:
      ++t.cursorRow;
      t.cursorColumn = 1;
      break;
    case control::separatorRun: t.cursorColumn = t.cursorColumn + fill; break;
    // Column 80 is just past the 79 blanks, and the row stays, unlike the two full-line codes
    // above, whose line end moves to the next row.
    case control::blankRest: t.cursorColumn = 80; break;
    default: break;
  }
  // The last local row is never kept as the tracked row: with localRows 25, a newLine from row 24
  // gives 25 and is pulled back to 24. This runs for any code, colours included, but not in the
  // print functions.
  if (s.localView && t.cursorRow >= s.localRows) t.cursorRow = s.localRows - 1;
  if (t.cursorRow > s.userScreenLines) t.cursorRow = s.userScreenLines;
}

// Step 4: the caller's bytes. An ASCII caller's pending suppression swallows the bytes of
// this request, except the line bytes, which go out in any case.
void sendRemote(Door& door, int code, int fill) {
  TerminalState& t = door.terminal;
  if (ansiMode(t)) {
    send(door, ansiBytes(door, code, fill));
  } else if (avatarMode(t)) {
    send(door, avatarBytes(door, code, fill));
  } else if (asciiMode(t)) {
    RemoteBytes out = asciiBytes(door, code, fill);
    if (out.line) send(door, out);
    // The flag is cleared even when the code has no ASCII bytes or its line has already gone out.
    // A colour request placed between setting the flag and the text meant to be held back would
    // therefore use it up.
    if (t.suppressNextRemote) {
      t.suppressNextRemote = false;
      return;
    }
    if (!out.line) send(door, out);
  }
}

// Whether the next remote text goes out; consumes a pending suppression.
bool takeRemoteTurn(Door& door) {
  if (!door.terminal.suppressNextRemote) return true;
  door.terminal.suppressNextRemote = false;
  return false;
}

}  // namespace

// Background in the high four bits, foreground in the low four: white on green, 15 and 2, gives
// 47.
uint8_t localAttribute(const Door& door) {
  return uint8_t(((door.terminal.currentBackground & 0x0F) << 4) |
                 (door.terminal.currentColour & 0x0F));
}

// The order matters: drawing uses the colours and cursor set by the first step. Without a carrier
// nothing happens, not even locally; in local mode the work ends after the local drawing.
void terminalControl(Door& door, int code, int fill) {
  if (!carrierPresent(door)) return;
  fill = std::max(fill, 0);
  applyColourAndCursor(door, code);
  drawLocalAndMove(door, code, fill);
  if (door.session.localMode) return;
  sendRemote(door, code, fill);
}

void printText(Door& door, const std::string& text) {
  TerminalState& t = door.terminal;
  if (door.session.localView)
    writeLocal(door, t.cursorRow, t.cursorColumn, text, localAttribute(door));
  t.cursorColumn = t.cursorColumn + int(text.size());
  // takeRemoteTurn stands first so that an empty text also uses up a pending suppression, which
  // would otherwise swallow the next text.
  if (takeRemoteTurn(door) && !text.empty()) sendString(door, text);
}

void printLine(Door& door, const std::string& text) {
  TerminalState& t = door.terminal;
  const int lastLine = door.session.userScreenLines;
  // Keeps the tracked row from running past the caller's screen. With 24 lines and the cursor on
  // row 24, the chat screen draws this line on row 23 and ends on 24 again; outside the chat the
  // screen is cleared first.
  if (t.cursorRow == lastLine) {
    t.cursorRow = lastLine - 1;
    if (!door.windows.chatScreenUp) clearScreen(door);
  }
  if (door.session.localView)
    writeLocal(door, t.cursorRow, t.cursorColumn, text, localAttribute(door));
  ++t.cursorRow;
  t.cursorColumn = 1;
  if (takeRemoteTurn(door)) sendLine(door, text);
}

// Row and column count from 1, and the tracked cursor ends just after the text. Empty text is a
// pure cursor move in ANSI and Avatar. An ASCII terminal gets the bare text wherever its cursor
// stands, which is why callers suppress it for placed text.
void printAt(Door& door, int row, int column, const std::string& text) {
  TerminalState& t = door.terminal;
  if (door.session.localView) writeLocal(door, row, column, text, localAttribute(door));
  t.cursorRow = row;
  t.cursorColumn = column + int(text.size());
  if (!takeRemoteTurn(door)) return;
  std::string out;
  if (ansiMode(t))
    out = std::string(1, esc) + "[" + decimal(row) + ";" + decimal(column) + "f" + text;
  else if (avatarMode(t))
    out = std::string{char(22), char(8), char(row), char(column)} + text;
  else
    out = text;
  if (!out.empty()) sendString(door, out);
}

// Copies the session's mode into door.terminal, with ASCII for an unknown number. The name is
// printed when the local view is off.
void announceTerminalMode(Door& door) {
  TerminalState& t = door.terminal;
  std::string name;
  switch (door.session.terminalMode) {
    case TerminalMode::ansi:
      t.mode = TerminalMode::ansi;
      name = "ANSI";
      break;
    case TerminalMode::avatar:
      t.mode = TerminalMode::avatar;
      name = "AVATAR";
      break;
    case TerminalMode::localConsole:
      t.mode = TerminalMode::localConsole;
      name = "LOCAL";
      break;
    default:  // ASCII, and any number no terminal has
      t.mode = TerminalMode::ascii;
      name = "ASCII";
      break;
  }
  if (!door.session.localView) printBulletLine(door, "Terminal mode is " + name);
}

}  // namespace gabbler
