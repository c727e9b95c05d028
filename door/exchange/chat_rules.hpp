// Who may join which chat: the checks the chat menu, the details screen, the direct
// chat of "/#" and "/%" and the sysop chat of "/Y" and "/Z" share.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

inline const std::string chatFullText = "Chat is full, not possible to join at the moment.";
inline const std::string staleEntryText =
    "Someone on your BBSLine? is already in it. Select another chat.";
inline const std::string privateChatText = "Chat is private, not possible to join.";
inline const std::string privateOverruledText = "Private status overruled, press [ENTER] to join.";
inline const std::string noAccessText = "Sorry, your have no access to this chat";
inline const std::string noSysopChatText =
    "No empty chat for sysopchat available, please join one and page the sysop using ESC-P";

// True when a member of the chat read last has the own line number (a left-over entry of
// an instance that ended without leaving); logs that the files need regenerating.
bool findStaleEntry(Door& door);

// True when the chat read last cannot take one more member: chatMaxWindows reached, or
// the own member table (memberLimit) or the record's slots are full.
bool chatIsFull(const Door& door);

// The chat to enter for a sysop chat: the first empty chat the caller may use without a
// fixed subject, else the first empty one he may use; 0 when none. CHATS.CHT must be open.
int findSysopChat(Door& door);

// True when the direct chat (directChat) can be joined now: a chat of the configuration,
// not full, no stale entry of the own line, and a line number that can chat. Reads its
// record; CHATS.CHT must be open.
bool directChatEnterable(Door& door);

// Reads the record of chat k with a short shared open of CHATS.CHT (currentChat = k), the
// chat the caller is in: its spy flag is followed.
int readChatShortly(Door& door, int chat);

}  // namespace gabbler
