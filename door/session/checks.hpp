// The start-up checks: everything the door must know is settled and the installation is
// usable; any failure but the download ones ends the door with errorlevel 99.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Line number, control-file and log-file names, the serial line (opened here), user name,
// screen size, exchange files, tune path, temp directory, download files, BBS name.
void checkStartup(Door& door);

// The key of the per-user control files: upper-case first name, "_", last name (just the
// first name when there is no last name), blanks turned into "_".
std::string makeUserToken(const std::string& firstName, const std::string& lastName);

// Transfer blocks for a line speed: one block of speed / 20 bytes, or blocks of 255 bytes
// when that is 256 or more (0 counts as 1024).

}  // namespace gabbler
