// Window geometry: the height of every window, the scroll step and the positions.
#include "door/screen/window_geometry.hpp"

#include <algorithm>

#include "door/screen/windows.hpp"

namespace gabbler {

std::string& rowText(Door& door, int row) {
  std::vector<std::string>& text = door.windows.screenText;
  if (row >= 1 && size_t(row) <= text.size()) return text[size_t(row - 1)];
  // Rows outside the screen show nothing and keep nothing.
  static std::string nowhere;
  nowhere.clear();
  return nowhere;
}

bool isShownCharacter(const Door& door, int c) {
  const Configuration& config = door.config;
  if (c >= 32 && c <= 127) return true;
  return (c > config.charZone1Below && c < config.charZone1Above) ||
         (c > config.charZone2Below && c < config.charZone2Above);
}

void layoutWindows(Door& door) {
  WindowState& w = door.windows;
  const SessionState& s = door.session;
  ChatState& chat = door.chat;
  const int members = std::max<int>(chat.memberCount, 1);
  const int lines = s.userScreenLines / members;
  w.screenText.assign(size_t(std::max<int>(s.userScreenLines, 0)), std::string());
  w.windowLines = int16_t(lines);
  w.ownFirstRow = int16_t(lines * (members - 1) + 2);
  door.session.screensDiffer = members * lines < s.localRows;
  const int scroll = lines * door.config.scrollPercent / 100;
  w.scrollLines = int16_t(std::max(std::min(scroll, lines - 2), 1));
  for (int i = 1; i <= chat.memberCount; ++i) {
    MemberEntry& m = windowMember(door, i);
    m.windowRow = int16_t(firstTextRow(door, i));
    m.windowColumn = 1;
    m.readPosition = 0;
    m.readGeneration = 0;
  }
}

}  // namespace gabbler
