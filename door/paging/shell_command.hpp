// External commands run from the chat: the page command, the banner command and the
// sysop's shell.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Runs `command` through the shell (an empty command: the sysop's interactive shell) with
// the local screen saved and the console handed over; gives the command's exit status (-1
// when it could not start). The line is not served meanwhile, so the inactivity clock
// starts again afterwards.
int runShellCommand(Door& door, const std::string& command);

}  // namespace gabbler
