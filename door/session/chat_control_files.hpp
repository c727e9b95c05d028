// The chat-related control files: fixed subjects (GBFIXSUB.CTL) and chat access
// (GBACCESS.CTL).
#pragma once

#include <array>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// Fills door.session.fixedSubject (one entry per chat) from homeDir + "GBFIXSUB.CTL".
void readFixedSubjects(Door& door);
// 1 when the caller may use chat `chat` (1 = A), 0 when GBACCESS.CTL refuses him.
int checkChatAccess(Door& door, int chat);
// 1 when every required flag ("X") is set in the caller's flags; 0 otherwise.
int checkFlags(Door& door, const std::array<std::string, 4>& requiredFlags,
               const std::array<std::string, 4>& userFlags);

}  // namespace gabbler
