// Paging the sysop. The page itself is a placeholder until paging lands.
#include "door/paging/page.hpp"

#include "door/paging/lights.hpp"
#include "door/screen/input.hpp"
#include "door/screen/terminal.hpp"

namespace gabbler {

void pageSysop(Door&) {}

void answerPage(Door& door) {
  if (!door.paging.userPaged) return;
  if (door.config.flashLockLeds == 1) restoreKeyboardLights(door);
  door.paging.userPaged = false;
}

std::string askPageReason(Door& door) {
  PagingState& p = door.paging;
  if (!p.pageReason.empty()) return p.pageReason;
  printLine(door, "Please enter why you want to Chat with the Sysop");
  separatorLine(door);
  p.pageReason = readLine(door, "Reason for Chat : ", 45, zone::general, 5);
  return p.pageReason;
}

}  // namespace gabbler
