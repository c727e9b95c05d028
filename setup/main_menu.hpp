// The setup's main menu: eleven items in a box over a backdrop; Cursor Up and Down move,
// Enter runs an item, ESC leaves like Quit.
#pragma once

#include <string>

#include "setup/setup_state.hpp"

namespace gabbler {

constexpr int mainMenuItems = 11;

// The text an item shows: its name padded to 25, then "(Enabled)"/"(Disabled)" for items
// with a status, all padded to 36.
std::string menuDisplayText(const Setup& s, int item);

// Runs the menu until Quit or ESC (or ESC in the exchange-directory field).
void runMainMenu(Setup& s);

}  // namespace gabbler
