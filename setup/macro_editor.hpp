// The macro table of the setup: reading and writing GABBLER.MCD with their status lines,
// the add/edit editor and the delete screen.
#pragma once

#include "setup/setup_state.hpp"

namespace gabbler {

// Reads GABBLER.MCD into the table. A damaged file is said so; the sysop may start a new,
// empty set (the file stays as it is until the set is written) or end the setup.
void readMacros(Setup& s);
// Puts the table in ascending key order, the order of the file.
void sortMacroTable(Setup& s);
// Sorts and writes the table to GABBLER.MCD (whole or not at all).
void writeMacros(Setup& s);

// Add/Edit: one macro after another until TAB; then the file is written.
void macroEditor(Setup& s);
// Delete screen: "Q" (or no macros left) writes the file, ESC drops the deletions.
void deleteScreen(Setup& s);

}  // namespace gabbler
