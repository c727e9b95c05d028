// The screens outside a chat: the chat menu, the "View Chats" pages and the details
// screen a chat is joined from.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The chat menu: gives the chat to enter (also left in currentChat). A direct chat
// ("/#", "/%") skips the menu and a sysop chat ("/Y", "/Z") takes the first empty chat;
// gives 0 when the direct chat cannot be joined (the session then ends). ESC or "-"
// leave the door through the ending check.
int chatMenu(Door& door);
// One page per chat with its members (names hidden for a private chat unless the caller
// has the sysop's level).
void viewChats(Door& door);
// The details screen of currentChat: true when the caller joins it. An empty chat is
// joined at once; otherwise every refusal that applies is shown.
bool chatDetails(Door& door);

}  // namespace gabbler
