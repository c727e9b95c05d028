// Paging the sysop from the chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The caller's page (ESC P, or once at the start of a "/Z" chat): refusals in their order,
// then the page marked, and within the paging hours the tune or the page command.
void pageSysop(Door& door);
// The sysop answered (a local key, a special key, or he came into the chat): a waiting
// page ends and the lights are put back.
void answerPage(Door& door);
// Asks the caller of a "/Z" chat why he wants the sysop (once per call); gives the reason.
std::string askPageReason(Door& door);
// Tells the caller how to leave the sysop a message instead (not while the sysop types).
void suggestMessage(Door& door);

}  // namespace gabbler
