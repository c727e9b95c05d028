/*
 * Runs a command or an interactive shell between paired calls: the screen is saved before the
 * console is suspended, and restored only after it resumes.
 */
#include "door/paging/shell_command.hpp"

#include "door/screen/windows.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/shell.hpp"

namespace gabbler {

int runShellCommand(Door& door, const std::string& command) {
  platform::Console& console = *door.os.console;
  if (!command.empty()) showLocal(door, "Shell: " + command);
  saveLocalScreen(door);
  console.suspend();
  const int status = command.empty() ? door.os.shell->interactive() : door.os.shell->run(command);
  console.resume();
  restoreLocalScreen(door);
  // The cursor goes back into the own window only while the chat is on screen and the local view
  // is on.
  if (door.session.inChat && door.windows.chatScreenUp && door.session.localView) {
    const MemberEntry& own = windowMember(door, ownWindow(door));
    console.setCursor(own.windowRow, own.windowColumn);
  }
  console.refresh();
  // The caller could not type while the line waited for the command.
  door.session.lastActivityTick = door.os.clock->ticks();
  return status;
}

}  // namespace gabbler
