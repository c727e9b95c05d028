// The local screen saved around a shell.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Around a shell: the local screen to a file and back.
void saveLocalScreen(Door& door);
void restoreLocalScreen(Door& door);

}  // namespace gabbler
