// Placeholder until the chat windows land.
#include "door/screen/windows.hpp"

namespace gabbler {

// These calls return without drawing or sending anything; rebuildWindows alone changes state,
// clearing layoutChanged so that a pending layout change counts as handled.
void layoutWindows(Door&) {}
void drawTitle(Door&, int) {}
void redrawScreen(Door&) {}
void putChar(Door&, int, int) {}
void clearWindow(Door&, int) {}
void rebuildWindows(Door& door) { door.windows.layoutChanged = false; }
void showInfo(Door&) {}
void drawLocalStatusBar(Door&) {}
void placeOwnCursor(Door&) {}
void saveLocalScreen(Door&) {}
void restoreLocalScreen(Door&) {}

}  // namespace gabbler
