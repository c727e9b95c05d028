// The statistics viewer: GBSTAT.DAT per month, and its export ("/S" + file name).
#pragma once

#include <string>

#include "setup/setup_state.hpp"

namespace gabbler {

// From the main menu `exportFile` is empty.
void statisticsViewer(Setup& s, const std::string& exportFile);

}  // namespace gabbler
