// The macro file GABBLER.MCD as the door uses it.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Loads homeDir + "GABBLER.MCD" for expansion while callers type; prints its own lines.
void loadMacros(Door& door);

// Watches one key the input poll read: when the keys typed last spell a macro's key,
// takes them back and starts playing the replacement; true when the key was consumed.
bool matchMacro(Door& door, const std::string& key);
// The next key of the replacement being played ("" once it is done); the input poll asks
// for it in place of the local keyboard while door.macros.playing is set.
std::string nextMacroKey(Door& door);

}  // namespace gabbler
