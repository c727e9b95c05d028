// The list of users on other lines and its actions. The list is drawn over whatever was
// on the screen; the callers redraw their own screen afterwards.
#include "door/session/other_lines.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/session/node_messages.hpp"
#include "door/session/user_online.hpp"

namespace gabbler {

namespace {

constexpr int maxListedLine = 999;
constexpr int lineFieldLength = 5;
constexpr int messageLength = 65;

const char* const listHeader =
    "Line  User                                Action                   DoNotDisturb";
const char* const actionBar =
    "[S]end msg [A]sk user to come [F]orce user to come [ENTER] Refresh  [ESC] Return";
const char* const reactionText = "Speed of reaction will depend on user's activity in the BBS.";

bool isSysop(const Door& door) { return door.session.securityLevel >= door.config.sysopLevel; }

std::string listRow(int line, const UserOnLine& u) {
  const char mark = u.hidden ? '!' : u.doNotDisturb ? 'X' : '-';
  return padLeft(decimal(line), 3) + "   " + padRight(cut(u.name, 36), 36) +
         padRight(cut(u.action, 35), 35) + mark;
}

// Clears the screen and lists the users; gives the number of rows shown.
int showList(Door& door) {
  clearScreen(door);
  setColour(door, 15);
  printLine(door, listHeader);
  setColour(door, colour::normalCyan);
  int rows = 0;
  for (int n = 1; n <= maxListedLine && !door.session.exitRequested; ++n) {
    const UserOnLine u = readUserOnLine(door, n);
    if (u.endOfList) break;
    if (!u.present || (u.hidden && !isSysop(door))) continue;
    printLine(door, listRow(n, u));
    ++rows;
  }
  return rows;
}

// Waits for S, A, F, ENTER or ESC; "" when the session is to end.
std::string actionKey(Door& door) {
  while (true) {
    const std::string key = waitKey(door);
    if (door.session.exitRequested) return "";
    if (key == "S" || key == "A" || key == "F" || key == std::string(1, enterKey) ||
        key == std::string(1, escapeKey))
      return key;
  }
}

bool levelAllows(const Door& door, NodeAction action) {
  const int32_t needed =
      action == NodeAction::force ? door.config.levelForceUsers : door.config.levelAskUsers;
  return door.session.securityLevel >= needed;
}

// A message below the list, then a key.
void tell(Door& door, const std::string& text) {
  showStatus(door, text);
  waitKey(door);
}

// Asks for the line and delivers the action; gives false when the session is to end.
bool act(Door& door, NodeAction action) {
  SessionState& s = door.session;
  const TerminalState& t = door.terminal;
  int row = t.cursorRow + 2;
  // The answer, the message and the two lines after them need room below the list.
  if (row + 4 > s.userScreenLines) {
    clearScreen(door);
    row = 1;
  }
  const std::string answer = readLine(door, "Users BBSLine : ", lineFieldLength, zone::digits, row);
  if (s.exitRequested) return false;
  const int line = int(std::min<int64_t>(numberPrefix(answer), 99999));
  if (line <= 0) return true;
  const UserOnLine u = readUserOnLine(door, line);
  std::string status;
  bool refused = true;
  if (!u.present) {
    status = "No User found on that line.";
  } else if (u.hidden && !isSysop(door)) {
    status = "User not found";
  } else if (u.doNotDisturb && action != NodeAction::force && !isSysop(door)) {
    status = "Sorry, user does not want to be disturbed";
  } else {
    refused = false;
    std::string message;
    if (action == NodeAction::send) {
      message = readLine(door, "Message : ", messageLength, zone::text, row + 1);
      if (s.exitRequested) return false;
    }
    status = deliveryStatus(door, deliverNodeMessage(door, line, action, message), action, u.name);
  }
  printAt(door, t.cursorRow + 1, 1, "");
  printLine(door, refused ? "" : reactionText);
  tell(door, status);
  return !s.exitRequested;
}

}  // namespace

void viewOtherLines(Door& door) {
  SessionState& s = door.session;
  // Status messages go below the list, not into a window title.
  door.windows.chatScreenUp = false;
  while (!s.exitRequested) {
    if (showList(door) == 0) {
      printLine(door, "Nobody else present in " + door.config.bbsName);
      waitKey(door);
      return;
    }
    setColour(door, colour::whiteOnBlue);
    printText(door, actionBar);
    setColour(door, colour::normalCyan);
    const std::string key = actionKey(door);
    if (key.empty() || key == std::string(1, escapeKey)) return;
    if (key == std::string(1, enterKey)) continue;
    const NodeAction action =
        key == "S" ? NodeAction::send : key == "A" ? NodeAction::ask : NodeAction::force;
    newLine(door);
    if (action == NodeAction::force && isBbs(door.config, BbsType::superBbs)) {
      tell(door, "Is not yet possible with SuperBBS");
      continue;
    }
    if (!levelAllows(door, action)) {
      tell(door, "Your securitylevel is too low, press [ENTER]");
      continue;
    }
    if (!act(door, action)) return;
  }
}

}  // namespace gabbler
