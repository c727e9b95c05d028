// Placeholder until the terminal subsystem lands.
#include "door/screen/terminal.hpp"

#include "door/serial/line.hpp"

namespace gabbler {

void terminalControl(Door&, int) {}
void printText(Door& door, const std::string& text) { sendString(door, text); }
void printLine(Door& door, const std::string& text) { sendLine(door, text); }
void printAt(Door& door, int, int, const std::string& text) { sendString(door, text); }
void announceTerminalMode(Door&) {}

}  // namespace gabbler
