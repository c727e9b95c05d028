// The typing loop: the caller's keys into his window and to the others, the others' text
// into theirs.
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/input.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "door/session/session.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

// The sysop's hardware cursor follows the caller's.
void placeLocalCursor(Door& door) {
  if (door.session.localView)
    door.os.console->setCursor(door.terminal.cursorRow, door.terminal.cursorColumn);
}

}  // namespace

void typingLoop(Door& door) {
  SessionState& s = door.session;
  const std::string escape(1, escapeKey);
  placeOwnCursor(door);
  placeLocalCursor(door);
  s.lastActivityTick = door.os.clock->ticks();
  while (true) {
    pollEvents(door);
    const std::string key = pollInput(door);
    if (!key.empty() && key != escape) {
      const auto code = static_cast<unsigned char>(key[0]);
      putChar(door, ownWindow(door), code);
      placeLocalCursor(door);
      if (code != 0) writeTypedChar(door, key);
      s.lastActivityTick = door.os.clock->ticks();
    } else if (key.empty()) {
      const bool pollIdled = pollText(door);
      if (door.windows.cursorWindow != ownWindow(door)) {
        placeOwnCursor(door);
        door.windows.cursorWindow = int16_t(ownWindow(door));
      } else if (!inputAvailable(door)) {
        // One wait a pass: a second one straight after the poll's would sleep through
        // the change that ended the first, before any poll had looked at it.
        if (!pollIdled) idle(door);
      }
    }
    if (door.windows.layoutChanged) rebuildWindows(door);
    if (key == escape || s.exitRequested) return;
  }
}

}  // namespace gabbler
