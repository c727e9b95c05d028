// The door's command line: switches from the BBS or the sysop.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Applies every switch of `commandTail` to the session (and "/." to the configuration).
// Switches and their arguments are taken in upper case, except the file and directory
// arguments of "/1" to "/8", which keep their case.
void parseCommandLine(Door& door, const std::string& commandTail);

// The local screen width given by "/W" anywhere in the command line, else 80.
int commandLineWidth(const std::string& commandTail);

}  // namespace gabbler
