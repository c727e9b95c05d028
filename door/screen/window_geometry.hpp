// Where the chat windows lie: one window per member, the own one at the bottom.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// The own window: the last member of the table.
inline int ownWindow(const Door& door) { return door.chat.memberCount; }
inline int titleRow(const Door& door, int window) {
  return (window - 1) * door.windows.windowLines + 1;
}
inline int firstTextRow(const Door& door, int window) { return titleRow(door, window) + 1; }
inline int lastTextRow(const Door& door, int window) {
  return window * door.windows.windowLines;
}
// The member of window w (no check: w must be 1 to memberCount).
inline MemberEntry& windowMember(Door& door, int window) {
  return door.chat.members[size_t(window - 1)];
}
// The text a screen row shows (empty outside the screen).
std::string& rowText(Door& door, int row);

// True when c is shown as a character: 32 to 127, or inside one of the configuration's
// two extra character zones.
bool isShownCharacter(const Door& door, int c);

// Geometry for the current members; empties the screen text and the reading state.
void layoutWindows(Door& door);

}  // namespace gabbler
