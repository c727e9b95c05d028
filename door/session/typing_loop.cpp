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
    s.lastKey.clear();
    pollEvents(door);
    pollInput(door);
    if (!s.lastKey.empty() && s.lastKey != escape) {
      const auto code = static_cast<unsigned char>(s.lastKey[0]);
      putChar(door, ownWindow(door), code);
      placeLocalCursor(door);
      if (code != 0) writeTypedChar(door, s.lastKey);
      s.lastKey.clear();
      s.lastActivityTick = door.os.clock->ticks();
    } else if (s.lastKey.empty()) {
      pollText(door);
      if (door.windows.cursorWindow != ownWindow(door)) {
        placeOwnCursor(door);
        door.windows.cursorWindow = int16_t(ownWindow(door));
      } else if (!inputAvailable(door)) {
        // One wait a pass: a second one straight after the poll's would sleep through
        // the change that ended the first, before any poll had looked at it.
        if (!door.flow.pollIdled) idle(door);
      }
    }
    if (door.windows.layoutChanged) rebuildWindows(door);
    if (s.lastKey == escape || s.exitRequested) return;
  }
}

}  // namespace gabbler
