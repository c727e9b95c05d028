// Placeholder until the chat windows land: the outside-the-chat form only.
#include "door/screen/status.hpp"

#include "door/screen/terminal.hpp"

namespace gabbler {

void showStatus(Door& door, const std::string& text) {
  newLine(door);
  printLine(door, text);
}

}  // namespace gabbler
