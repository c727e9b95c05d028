#include "door/screen/window_spy.hpp"

#include "door/exchange/spy_log.hpp"
#include "door/screen/windows.hpp"

namespace gabbler {

void logWindowRows(Door& door, int from, int to) {
  if (!door.session.spyMode || from > to) return;
  const bool openHere = !door.exchange.spyLogOpen;
  if (openHere) openSpyLog(door);
  for (int row = from; row <= to; ++row) writeSpyLine(door, rowText(door, row));
  if (openHere) closeSpyLog(door);
}

int lastUsedRow(Door& door, int window) {
  const int row = windowMember(door, window).windowRow;
  return rowText(door, row).empty() ? row - 1 : row;
}

void writeWindowToSpyLog(Door& door) {
  const int own = ownWindow(door);
  if (own < 1 || size_t(own) > door.chat.members.size() || door.windows.windowLines == 0) return;
  logWindowRows(door, firstTextRow(door, own), lastUsedRow(door, own));
}

}  // namespace gabbler
