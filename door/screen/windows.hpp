// The split-screen chat windows: one window per member, the own one at the bottom.
// Window w (1 to memberCount) belongs to member w of the member table.
//
// Every instance rebuilds every window from the members' raw keystroke streams with the
// same rules, so all members see the same text in the same places. screenText and the
// window positions are the model; the terminal functions draw it for the caller and,
// while the sysop watches, on the local screen.
//
// The parts, each in the header of its own file; this header brings them together for
// the code that works with the whole chat screen.
#pragma once

#include "door/screen/put_char.hpp"
#include "door/screen/screen_save.hpp"
#include "door/screen/window_drawing.hpp"
#include "door/screen/window_geometry.hpp"
#include "door/screen/window_info.hpp"
#include "door/screen/window_rebuild.hpp"
#include "door/screen/window_spy.hpp"
