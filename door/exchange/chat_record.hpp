// The chat record of CHATS.CHT (one per chat) and the member table built from it.
//
// Record k at (k - 1) x (51 + 44 x maxUsersPerChat): byte 0 openFlag, 1 sysopRequest,
// 2 spyFlag, 3..10 startTime, 11..50 subject, then the member slots (first name 20,
// last name 20, channel, screen height, 16-bit line number). Used slots are packed from
// the first; a slot whose names are all spaces ends the list.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "door/context.hpp"
#include "door/exchange/exchange_files.hpp"

namespace gabbler {

// The window colours handed out with multiColor, in order.
constexpr std::array<int16_t, 9> windowPalette{9, 14, 4, 6, 13, 5, 4, 10, 11};
constexpr int16_t ownWindowColour = 3;

// The fixed subject of a chat whose caller asked for the sysop.
inline const std::string sysopChatSubject = "Requested chat with Sysop";

// readChatRecord result when the record lies (partly) beyond the end of CHATS.CHT.
constexpr int recordBeyondEnd = -1;

// Sizes the member table: the smallest of maxUsersPerChat, userScreenLines / 3 and
// maxChatters. Run once at start-up (and by readChatRecord when nobody did).
void sizeMemberTable(Door& door);

// Opens CHATS.CHT (with retries) for one look or one change, and closes it again.
void openChats(Door& door, ExchangeShare share);
void closeChats(Door& door);

// Reads the record of currentChat from the open CHATS.CHT into the chat state: header,
// members (the own entry moved last), window colours, chatMaxWindows, whether its members
// log it (chat.spied). Nothing outside the chat state changes. Gives 0, a DOS error
// number, or recordBeyondEnd; on an error the state is that of an empty chat.
int readChatRecord(Door& door);
// After reading the chat the caller is in or enters: a chat logged by its members logs
// this caller too, until he leaves it (and he tells the others as a logging joiner does).
// A chat only looked at (the menu, its pages) changes nothing.
void followChatSpyFlag(Door& door);
// Writes the chat state back as the whole record of currentChat: the own spy state in
// byte 2, the members of the table in order, then the overflow, then blank slots.
// Gives 0 or a DOS error number.
int writeChatRecord(Door& door);

// Copies the fields that come from the record (names, channel, screen height, line
// number, window colour); the reading state stays with the table position.
void copyMemberIdentity(MemberEntry& to, const MemberEntry& from);

// The text with control characters (below 32, and 127) shown as "?": names and subjects
// from shared files go to callers' terminals.
std::string printableText(std::string_view text);

}  // namespace gabbler
