// The drop files as Linux BBS packages write them: DOOR32.SYS and the standard
// 52-line DOOR.SYS. Used by readDropFile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "door/context.hpp"
#include "door/session/door32_sys.hpp"

namespace gabbler {

// A parsed DOOR32.SYS into the session: name, alias, level, time, terminal, line, and the
// connection it names (kept for openComm).
void applyDoor32Sys(Door& door, const Door32Sys& d, std::optional<std::string>& nameText);

// True for the standard DOOR.SYS, whose first line is the port ("COM1:", "COM0:" local)
// where the door's own short DOOR.SYS has the caller's name.
bool isStandardDoorSys(const std::vector<std::string>& lines);
void readStandardDoorSys(SessionState& s, const std::vector<std::string>& lines,
                         std::optional<std::string>& nameText);

}  // namespace gabbler
