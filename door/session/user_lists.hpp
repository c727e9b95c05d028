// The per-user control files: lists of users shut out of the chat or the paging, allowed to
// page at any hour, or spied on.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// GBNOCHAT.CTL, GB24PAGE.CTL and, unless that matched, GBNOPAGE.CTL (SuperBBS: its own
// NOCHAT.CTL and NOYELL.CTL when present).
void readUserControlFiles(Door& door, const std::string& userToken);

// GBSPY.CTL: spy mode for the caller's chats.
void readSpyList(Door& door, const std::string& userToken);

}  // namespace gabbler
