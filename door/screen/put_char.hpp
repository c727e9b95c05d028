// The character engine of the chat windows.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Shows character c (or, when negative, -c backspaces) in window w: word wrap, scrolling.
void putChar(Door& door, int window, int c);
void clearWindow(Door& door, int window);

}  // namespace gabbler
