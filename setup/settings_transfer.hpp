// "gbsetup --export FILE" and "gbsetup --import FILE": the configuration as a settings
// text file and back.
#pragma once

#include <string>

#include "setup/setup_state.hpp"

namespace gabbler {

// Writes the configuration being edited to `file` as a settings text. Ends the setup
// (status 1) when the file cannot be written.
void exportSettings(Setup& s, const std::string& file);

// Reads `file` over the configuration being edited, checks it whole and only then writes
// GABBLER.DAT (generating the .CHT files first when their size or place changed). Any
// problem ends the setup (status 1) with GABBLER.DAT as it was.
void importSettings(Setup& s, const std::string& file);

// The largest settings file read; a real one is a few kilobytes.
constexpr int64_t maxSettingsFile = 1 << 20;

}  // namespace gabbler
