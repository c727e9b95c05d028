#include "door/session/ending.hpp"

#include "door/chat/chat_entry.hpp"
#include "door/download/gbp_session.hpp"
#include "door/screen/input.hpp"
#include "door/screen/terminal.hpp"
#include "door/session/exit.hpp"
#include "door/session/idle.hpp"
#include "door/session/session.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

// The caller's own choice to leave while files are still on their way: true to go on.
bool leaveWhileDownloading(Door& door) {
  printLine(door, "You are still downloading file's, are you sure you want to quit [y/N]");
  while (true) {
    const std::string key = waitKey(door);
    if (door.session.exitRequested || key == "Y") return true;
    if (key == "N" || key == std::string(1, enterKey)) return false;
  }
}

}  // namespace

void endingCheck(Door& door) {
  SessionState& s = door.session;
  s.sessionEnding = true;
  if (door.transfer.downloading) {
    if (s.exitRequested || s.sysopChatStart) {
      clearScreen(door);
      s.abruptExit = true;
      printLine(door, "Finish this transfer next session please");
      idle(door);
      idle(door);
    } else if (!leaveWhileDownloading(door)) {
      s.sessionEnding = false;
      return;
    }
  }
  cancelDownload(door);
  endGbpSession(door);
  // A door never ends with its channel still taken.
  departChat(door);
  if (s.localView) door.os.console->clear();
  exitDoor(door);
}

void endSession(Door& door) {
  SessionState& s = door.session;
  if (s.sessionEnding || s.leaving) return;
  if (s.inChat || door.exchange.ownChannel != 0) abortSession(door);
  endingCheck(door);
}

}  // namespace gabbler
