// Paging the sysop from the chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The caller's page (ESC P, or once at the start of a "/Z" chat); refuses outside the
// paging hours or for callers not allowed to page, with its own messages.
void pageSysop(Door& door);

}  // namespace gabbler
