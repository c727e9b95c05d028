// The one-line editor every typed answer goes through.
#include "common/text.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/input.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

bool usable(const Door& door, int zoneNumber, int code) {
  return code == backspaceKey || code == enterKey || inZone(door, zoneNumber, code) ||
         inZone(door, 4, code) || inZone(door, 5, code);
}

// Polls until a usable key arrives (or the session is to end); gives it ("" at the end). Other
// members' text and events are drawn meanwhile, and the cursor and the field's colour
// are put back whenever something was drawn.
std::string nextUsableKey(Door& door, const std::string& prompt, const std::string& answer, int zoneNumber,
                  int row) {
  SessionState& s = door.session;
  InputState& in = door.input;
  while (true) {
    in.inputColumn = int16_t(prompt.size() + answer.size());
    in.inputUndisturbed = true;
    const std::string key = pollInput(door);
    if (key.empty()) {
      if (door.windows.chatScreenUp) {
        door.windows.cursorWindow = 0;
        pollText(door);
        pollEvents(door);
      } else {
        idle(door);
      }
    }
    if (in.inputUndisturbed) {
      in.inputUndisturbed = false;
    } else {
      printAt(door, row, in.inputColumn + 1, "");
      setColour(door, colour::whiteOnBlue);
    }
    if (s.exitRequested) return {};
    if (key.empty()) continue;
    const int code = static_cast<unsigned char>(key[0]);
    if (key.size() == 1 && usable(door, zoneNumber, code)) return key;
  }
}

}  // namespace

std::string readLine(Door& door, const std::string& prompt, int maxLength, int zoneNumber, int row,
                     bool allUpper) {
  SessionState& s = door.session;
  InputState& in = door.input;
  TerminalState& t = door.terminal;
  std::string answer;
  // Keys typed before the field opened cannot be taken back inside it; the keys typed into
  // it are collected as anywhere else, so a macro of several keys works here too.
  door.macros.collected.clear();
  in.lineInputActive = true;
  in.lineRow = int16_t(row);
  in.lineMaxLength = int16_t(std::max(maxLength, 0));
  in.linePrompt = prompt;
  in.lineAnswer.clear();

  printAt(door, row, 1, "");
  clearToEndOfLine(door);
  setColour(door, 15);
  if (asciiMode(t)) sendString(door, "\r\n\r\n");
  printText(door, prompt);
  setColour(door, colour::whiteOnBlue);
  // The field is drawn for the sysop; an ASCII caller's terminal cannot show it.
  if (asciiMode(t)) t.suppressNextRemote = true;
  printText(door, std::string(size_t(std::max(maxLength, 0)), ' '));
  printAt(door, row, int(prompt.size()) + 1, "");
  localCursorOn(door);

  while (true) {
    if (s.localView) door.os.console->setCursor(t.cursorRow, t.cursorColumn);
    const std::string key = nextUsableKey(door, prompt, answer, zoneNumber, row);
    if (key.empty()) break;
    const int code = static_cast<unsigned char>(key[0]);
    if (code == enterKey) break;
    if (code == backspaceKey) {
      if (!answer.empty()) {
        answer.pop_back();
        eraseLeft(door);
      }
    } else if (int(answer.size()) < maxLength) {
      std::string typed = key;
      if (answer.empty() || allUpper) typed = upper(typed);
      answer += typed;
      printText(door, typed);
    }
    in.lineAnswer = answer;
  }

  if (door.windows.chatScreenUp) {
    placeOwnCursor(door);
    door.windows.cursorWindow = door.chat.memberCount;
    answer = trimRight(answer);
  }
  setColour(door, colour::normalCyan);
  setColour(door, 3);
  in.lineInputActive = false;
  door.macros.collected.clear();
  localCursorOff(door);
  return answer;
}

}  // namespace gabbler
