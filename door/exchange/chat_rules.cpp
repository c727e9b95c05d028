/*
 * Decides whether the caller may enter a chat, judging the state readChatRecord last left in
 * door.chat. chatIsFull and findStaleEntry read no record themselves, so a fresh read has to come
 * first. findSysopChat and directChatEnterable read through a CHATS.CHT handle opened by their
 * caller and move exchange.currentChat.
 */
#include "door/exchange/chat_rules.hpp"

#include "door/exchange/channels.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/liveness.hpp"
#include "door/session/chat_control_files.hpp"
#include "door/session/log.hpp"

namespace gabbler {

bool findStaleEntry(Door& door) {
  const ChatState& chat = door.chat;
  std::vector<MemberEntry> sameLine;
  for (int i = 0; i < chat.memberCount; ++i)
    if (chat.members[size_t(i)].lineNumber == door.session.lineNumber)
      sameLine.push_back(chat.members[size_t(i)]);
  for (const MemberEntry& m : chat.overflow)
    if (m.lineNumber == door.session.lineNumber) sameLine.push_back(m);
  if (sameLine.empty()) return false;
  // Only a running door on our line refuses us; what a dead one left is taken out when
  // the chat is entered.
  const ChannelLives lives = readChannelLives(door);
  bool found = false;
  for (const MemberEntry& m : sameLine)
    if (!memberIsDead(lives, m.channel, m.lineNumber)) found = true;
  if (found) writeLog(door, "GBSETUP /R should be run when nobody is Chatting");
  return found;
}

bool chatIsFull(const Door& door) {
  // The overflow counts as well. If the smallest screen has 25 lines, chatMaxWindows is 8, and
  // eight members make the chat full even with ten slots.
  const int members = recordMemberCount(door.chat);
  return members >= door.chat.chatMaxWindows || members >= door.chat.memberLimit ||
         members >= chatSlots(door.settings);
}

int findSysopChat(Door& door) {
  const int16_t keep = door.exchange.currentChat;
  int firstEmpty = 0;
  for (int k = 1; k <= door.settings.chatCount && k <= 20; ++k) {
    door.exchange.currentChat = int16_t(k);
    // A record the file does not hold is no chat to enter.
    if (readChatRecord(door) != 0 || recordMemberCount(door.chat) > 0) continue;
    if (!checkChatAccess(door, k)) continue;
    if (firstEmpty == 0) firstEmpty = k;
    if (size_t(k) > door.session.fixedSubject.size() ||
        door.session.fixedSubject[size_t(k - 1)].empty())
      return k;
  }
  // If chat 2 is empty with a fixed subject and no later chat qualifies, 2 is the answer, though
  // door.chat still holds the last record read. With no candidate currentChat gets its old value
  // back.
  door.exchange.currentChat = firstEmpty != 0 ? int16_t(firstEmpty) : keep;
  return firstEmpty;
}

bool directChatEnterable(Door& door) {
  const int k = door.session.directChat;
  if (k < 1 || k > door.settings.chatCount || k > 20) return false;
  door.exchange.currentChat = int16_t(k);
  readChatRecord(door);
  if (chatIsFull(door) || !lineNumberCanChat(door)) return false;
  return !findStaleEntry(door);
}

int readChatShortly(Door& door, int chat) {
  door.exchange.currentChat = int16_t(chat);
  openChats(door, ExchangeShare::shared);
  const int result = readChatRecord(door);
  followChatSpyFlag(door);
  closeChats(door);
  return result;
}

}  // namespace gabbler
