// The setup's exit: the last rules, generation and writing, and the summary of the
// settings with its warnings.
#pragma once

#include <string>
#include <vector>

#include "setup/setup_state.hpp"

namespace gabbler {

// The rows 3 to 17 of the summary, each without the frame.
std::vector<std::string> summaryRows(const Setup& s, int macroCount);

// Warning lines (an empty line before most of them) about missing directories, a missing
// sysop name and missing file sharing.
std::vector<std::string> summaryWarnings(Setup& s);

// Runs the exit: writes (unless in summary mode) and shows the summary. Ends the setup
// with status 1 when generation or writing fails.
void runExit(Setup& s);

// The number of macros in GABBLER.MCD, 0 without the file.
int macroCount(Setup& s);

}  // namespace gabbler
