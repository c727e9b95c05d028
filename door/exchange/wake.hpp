// Wake-up files: which doors a change of the exchange files wakes.
//
// All chats share CHATSTXT.CHT, so a watch of the exchange files would wake every door at
// every flush of every member. Instead, beside the six files, small wake-up files name who
// should look now: CHATA.WAK to CHATT.WAK for the members of a chat, CHANnnn.WAK for the
// door holding channel nnn (its one-liners and notifications), CHATS.WAK for doors at the
// chat menu (the list of chats). Whoever changes something pokes the file of those it
// concerns; a door in chat k with channel c sleeps on CHATk.WAK and CHANc.WAK only, a door
// outside a chat on CHATS.WAK. The six files hold what they always held: a door that does
// not know the wake-up files sees the same changes at its next tick.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

std::string chatWakeFile(const Door& door, int chat);
std::string channelWakeFile(const Door& door, int channel);
std::string chatListWakeFile(const Door& door);

// The members of chat k look now (and the doors at the chat menu, when `listChanged`).
void wakeChat(Door& door, int chat, bool listChanged);
// Chat k's record in CHATS.CHT was written during the current open: closeChats wakes its
// members and the chat menu.
inline void chatsChanged(Door& door, int chat) {
  door.exchange.chatsWritten = true;
  door.exchange.chatsWrittenChat = int16_t(chat);
}
// The door on channel c looks now.
void wakeChannel(Door& door, int channel);

// The wake-up files this door sleeps on now, kept in `door.exchange` (the idle step hands
// views of them to the wait).
const std::string* wakeFilesToWatch(Door& door, int& count);

}  // namespace gabbler
