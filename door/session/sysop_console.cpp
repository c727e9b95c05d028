// Placeholder until the sysop console lands: the view toggle as the start-up needs it
// ("/O"), outside a chat. Drawing the chat screen locally comes with the chat windows.
#include "door/session/sysop_console.hpp"

#include "door/session/info_block.hpp"
#include "door/session/log.hpp"
#include "platform/console.hpp"

namespace gabbler {

void toggleView(Door& door) {
  SessionState& s = door.session;
  if (s.localView) {
    s.localView = false;
    door.os.console->clear();
    showInfoBlock(door);
    return;
  }
  s.localView = true;
  if (s.localRows < s.userScreenLines) {
    s.localView = false;
    printBulletLine(door, "User is using more screenlines than available on your local screen");
    for (const char* line : {"  therefore you cannot see the contents of this chat locally.",
                             "  Try the screen of someone he's chatting with or join the chat by starting a",
                             "  local Gabbler for yourself in another task.",
                             "  If you do not want this to happen next time just put your screen in",
                             "  43 line (or more) mode. Gabbler will use the screen as-is."})
      printPlainLine(door, line);
    return;
  }
  door.os.console->clear();
  printBulletLine(door, "View chat ON , screen will appear when the user makes a move");
}

}  // namespace gabbler
