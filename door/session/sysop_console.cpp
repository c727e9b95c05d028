/*
 * Switches the sysop's local screen between the caller's chat and the information block, and shows
 * the special keys. What the caller sees is redrawn with the normal screen routines while the
 * session poses as local, after which the saved terminal state is put back. The flag localView
 * says which of the two views is up, and the key help turns a remote session's chat view off
 * before printing. The key box instead writes to the console directly and restores a snapshot of
 * it.
 */
#include "door/session/sysop_console.hpp"

#include <algorithm>
#include <vector>

#include "common/text.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "door/session/info_block.hpp"
#include "door/session/log.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

const char* const keyLines[] = {
    "ALT-D = Display toggle      ALT-J = Jump to Dos   ALT-H   = HangUp       ",
    "ALT-R = Return user to BBS  ALT-I = Info          CRSRS   = Time inc/decr"};

constexpr uint8_t boxAttribute = 0x1F;  // white on blue
constexpr uint8_t boxBorder = 205;      // double horizontal line

// Draws on the local screen only: the line counts as absent meanwhile, and the caller's
// tracked cursor, colours and pending notes stay as his terminal has them.
template <typename Draw>
void drawLocallyOnly(Door& door, Draw draw) {
  SessionState& s = door.session;
  WindowState& w = door.windows;
  // A copy, not a reference: drawing moves the tracked cursor and colours, and the caller's real
  // terminal sees none of that.
  const TerminalState terminal = door.terminal;
  const bool wasLocal = s.localMode;
  const int16_t cursorWindow = w.cursorWindow;
  const bool departedNote = w.departedNote, asciiNote = w.asciiArrivalNote;
  const int32_t reminder = w.windowReminderTick;
  // Cleared so that the redraw finds no pending note; the saved values return below, and the notes
  // are still due afterwards.
  w.departedNote = w.asciiArrivalNote = false;
  s.localMode = true;
  draw();
  s.localMode = wasLocal;
  door.terminal = terminal;
  w.cursorWindow = cursorWindow;
  w.departedNote = departedNote;
  w.asciiArrivalNote = asciiNote;
  w.windowReminderTick = reminder;
  door.os.console->setCursor(terminal.cursorRow, terminal.cursorColumn);
}

void drawChatLocally(Door& door) {
  drawLocallyOnly(door, [&] {
    redrawScreen(door);
    if (door.input.menuBarShown) showMenuBar(door);
  });
}

// The open input line again: prompt, field and what was typed so far.
void drawInputLineLocally(Door& door) {
  const InputState& in = door.input;
  drawLocallyOnly(door, [&] {
    printAt(door, in.lineRow, 1, "");
    clearToEndOfLine(door);
    setColour(door, 15);
    printText(door, in.linePrompt);
    setColour(door, colour::whiteOnBlue);
    printText(door, padRight(in.lineAnswer, size_t(in.lineMaxLength)));
  });
  // Comes after drawLocallyOnly, which ends by moving the cursor to the caller's tracked position.
  // A prompt of 6 characters and an answer of 3 put it in column 10, just behind the typed text.
  door.os.console->setCursor(in.lineRow, int(in.linePrompt.size() + in.lineAnswer.size()) + 1);
}

void explainSmallScreen(Door& door) {
  printBulletLine(door, "User is using more screenlines than available on your local screen");
  for (const char* line :
       {"  therefore you cannot see the contents of this chat locally.",
        "  Try the screen of someone he's chatting with or join the chat by starting a",
        "  local Gabbler for yourself in another task.",
        "  If you do not want this to happen next time just put your screen in",
        "  43 line (or more) mode. Gabbler will use the screen as-is."})
    printPlainLine(door, line);
}

void printKeyLines(Door& door) {
  const std::string separator = separatorText(door);
  printBulletLine(door, separator);
  for (const char* line : keyLines) printBulletLine(door, line);
  printBulletLine(door, separator);
}

// The key help over a local chat: a box across the own window's top until a key comes.
void showKeyBox(Door& door) {
  platform::Console& console = *door.os.console;
  // Saved before anything is drawn; the chat under the box comes back from this snapshot, without
  // a redraw.
  const std::vector<platform::Cell> before = console.snapshot();
  const int cursorRow = console.cursorRow(), cursorColumn = console.cursorColumn();
  const int width = console.columns();
  // The box takes four rows, so rows - 3 is the lowest top that fits: on 25 rows it starts at row
  // 22 at most and ends on 25. The outer max keeps it on the screen when the own window starts at
  // row 1.
  const int top = std::max(1, std::min<int>(door.windows.ownFirstRow - 1, console.rows() - 3));
  std::string border = std::string(size_t(width), char(boxBorder));
  // Overwrites as many border characters as it inserts, so the line keeps its width.
  border.replace(2, 6, " CHAT ");
  console.write(top, 1, border, boxAttribute);
  for (int i = 0; i < 2; ++i)
    console.write(top + 1 + i, 1, padRight(padRight(std::string(" ") + keyLines[i], 79), size_t(width)),
                  boxAttribute);
  console.write(top + 3, 1, std::string(size_t(width), char(boxBorder)), boxAttribute);
  console.refresh();
  while (console.readKey().empty() && carrierPresent(door) && !door.session.exitRequested) idle(door);
  // The key that ended the wait was taken by the loop above and is not passed on. A lost carrier
  // or a requested exit ends the wait as well.
  console.restore(before);
  console.setCursor(cursorRow, cursorColumn);
  console.refresh();
}

}  // namespace

void toggleView(Door& door) {
  SessionState& s = door.session;
  platform::Console& console = *door.os.console;
  if (s.localView) {
    s.localView = false;
    console.clear();
    showInfoBlock(door);
  } else {
    s.localView = true;
    // A chat is drawn only if all the caller's lines fit. With 50 local rows and 25 for the caller
    // it is drawn and screensDiffer is set; with 25 against 43 the next branch turns the view off
    // again.
    if (s.inChat && door.windows.chatScreenUp && s.localRows >= s.userScreenLines) {
      drawChatLocally(door);
      s.screensDiffer = s.userScreenLines != s.localRows;
    } else if (s.localRows < s.userScreenLines) {
      s.localView = false;
      explainSmallScreen(door);
    } else {
      console.clear();
      printBulletLine(door, "View chat ON , screen will appear when the user makes a move");
    }
  }
  // Runs after every branch, since each may have cleared or overwritten the screen. The input line
  // is repainted only while the view is on.
  if (s.screensDiffer) drawLocalStatusBar(door);
  if (door.input.lineInputActive && s.localView) drawInputLineLocally(door);
  console.refresh();
}

void showKeyHelp(Door& door) {
  SessionState& s = door.session;
  const InputState& in = door.input;
  // After this a remote session has its view off and leaves through the plain key lines, so the
  // code beyond them serves local sessions only.
  if (!s.localMode && s.localView) toggleView(door);
  if (!s.localView) {
    printKeyLines(door);
    return;
  }
  if (s.inChat || in.lineInputActive) {
    // The box is kept for a chat with neither menu nor input open; otherwise the sysop is asked to
    // finish first.
    if (in.menuBarShown || in.lineInputActive || !s.inChat) {
      showStatus(door, "Please leave the menu/finish input and try again");
      return;
    }
    showKeyBox(door);
    return;
  }
  door.os.console->clear();
  printBulletLine(door, "Special keys available");
  printKeyLines(door);
  printBulletLine(door, "Press [ENTER] for menu");
}

}  // namespace gabbler
