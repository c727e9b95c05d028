/*
 * Picks the subject of a new chat from the session's state, asking the caller for one only when no
 * other case supplies it, and then cleans and shortens whatever was picked.
 */
#include "door/chat/new_chat.hpp"

#include "common/text.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/paging/page.hpp"
#include "door/screen/input.hpp"
#include "door/screen/terminal.hpp"

namespace gabbler {

NewChat decideNewChat(Door& door) {
  SessionState& s = door.session;
  const int k = door.exchange.currentChat;
  clearScreen(door);
  printAt(door, 1, 1, "");
  setColour(door, ownWindowColour);

  NewChat chat;
  // Chats count from 1 and the list from 0, so chat 3 takes fixedSubject[2]; an empty result means
  // no fixed subject.
  const std::string fixed =
      k >= 1 && size_t(k) <= s.fixedSubject.size() ? s.fixedSubject[size_t(k - 1)] : "";
  if (s.directChat == 1) {
    chat.subject = "Forced into this Chat!";
  } else if (!s.sysopChatStart || (s.pageAtStart && s.reasonAsked)) {
    if (door.paging.pageReason.empty() && s.pageAtStart && s.reasonAsked) {
      askPageReason(door);
      chat.subject = sysopChatSubject;
    } else if (!fixed.empty()) {
      chat.subject = fixed;
    } else {
      printLine(door, "You started a new Chat, please enter a subject for it.");
      separatorLine(door);
      chat.subject = readLine(door, "Subject for your chat : ", 40, zone::general, 5);
    }
  } else {
    chat.subject = sysopChatSubject;
    chat.openFlag = 0;
  }
  // Unprintable characters go before the cut to 40, and a subject left empty takes the default.
  chat.subject = trimRight(cut(printableText(chat.subject), 40));
  if (chat.subject.empty()) chat.subject = cut(door.config.defaultSubject, 40);
  return chat;
}

}  // namespace gabbler
