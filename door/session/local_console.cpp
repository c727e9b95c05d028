#include "door/session/local_console.hpp"

#include <algorithm>

#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/line.hpp"

namespace gabbler {

bool sysopOptedIn(Door& door) {
  return door.os.environment->get("GABBLER_SYSOP_CONSOLE").value_or("") == "1";
}

void takeLocalConsole(Door& door) {
  DoorPlatform& os = door.os;
  if (!os.openLocalConsole) return;
  door.session.sysopConsole = false;
  int lineDescriptor = door.session.localMode ? -1 : os.line->pollDescriptor();
  std::unique_ptr<platform::Console> console = os.openLocalConsole(lineDescriptor);
  if (!console) return;
  platform::Console& old = *os.console;
  // The start-up lines printed so far, bottom-aligned so the newest stay in view.
  const int rows = std::min(old.rows(), console->rows());
  const int shift = std::max(0, old.cursorRow() - rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= std::min(old.columns(), console->columns()); ++c) {
      platform::Cell cell = old.cell(r + shift, c);
      console->write(r, c, std::string(1, char(cell.ch)), cell.attr);
    }
  console->setCursor(std::min(old.cursorRow(), rows), old.cursorColumn());
  os.ownedConsole = std::move(console);
  os.console = os.ownedConsole.get();
  door.session.localRows = std::clamp(os.console->rows(), 1, 999);
  // A terminal that is not the line belongs to whoever runs the machine; in a local session
  // the terminal is all there is, and a BBS's caller may be sitting at it.
  const bool terminal = os.console->pollDescriptor() >= 0;
  door.session.sysopConsole = terminal && (!door.session.localMode || sysopOptedIn(door));
}

}  // namespace gabbler
