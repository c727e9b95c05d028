// Who the caller is: his data from the BBS's user record or a drop file, and the name the
// door uses for him.
#pragma once

#include <optional>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// The whole reading sequence of the start-up: user record, else a drop file, then the
// name rules, the defaults of a local session and the download limits.
void readCallerData(Door& door);

// Drop files GABBLER1.DEF, DORINFO1.DEF, DOOR.SYS, the first one present and not empty.
// Gives true when one was read; `nameText` gets the name line of the files that have one.
bool readDropFile(Door& door, std::optional<std::string>& nameText);

// First and last name from the handle (when handles are on) or from `nameText` (split at
// the first blank, else at the first "_").
void deriveName(Door& door, const std::optional<std::string>& nameText);

}  // namespace gabbler
