#include "door/screen/status.hpp"

#include "common/text.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/output.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

constexpr size_t statusWidth = 65;
constexpr int avatarRunMinimum = 5;  // shorter runs go out as plain characters

// The message over the own window's title, the rest of its 65 columns separators.
void showInTitle(Door& door, const std::string& message) {
  const std::string text = cut(message, statusWidth);
  door.input.inputUndisturbed = false;  // a prompt being read puts its cursor back
  door.windows.windowReminderTick = door.os.clock->ticks();
  if (asciiMode(door.terminal)) sendString(door, "\r\n<" + text + ">\r\n");
  setColour(door, colour::whiteOnGreen);
  localOnlyForAscii(door);
  printAt(door, door.windows.ownFirstRow - 1, 2, text);
  setColour(door, colour::normalCyan);
  setColour(door, 2);
  const int rest = int(statusWidth - text.size());
  if (avatarMode(door.terminal) && rest >= avatarRunMinimum) {
    separatorRun(door, rest);  // Avatar's repeat code
  } else if (rest > 0) {
    localOnlyForAscii(door);
    printText(door, std::string(size_t(rest), char(uint8_t(door.config.separatorChar))));
  }
  placeOwnCursor(door);
}

}  // namespace

void showStatus(Door& door, const std::string& text) {
  setColour(door, 15);
  if (door.windows.chatScreenUp) {
    showInTitle(door, text);
  } else {
    newLine(door);
    printLine(door, text);
  }
  setOwnWindowColour(door);
  if (asciiMode(door.terminal)) sendString(door, "\r\n");
}

}  // namespace gabbler
