/*
 * Leads the caller from the chat list to a chat, through the details screen or directly when the
 * session asks for a direct or sysop chat. Every screen shows a chat by reading its record into
 * door.chat, which also moves currentChat, so what is needed later must be copied or set again
 * before the next read. CHATS.CHT is held open only while records are read and is closed before
 * any wait for a key. What a screen shows can therefore be out of date when the key comes, and the
 * entry itself tests again.
 */
#include "door/chat/chat_menu.hpp"

#include "common/text.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/chat_rules.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/liveness.hpp"
#include "door/screen/input.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/session/chat_control_files.hpp"
#include "door/session/ending.hpp"
#include "door/session/other_lines.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

constexpr int titleColour = 15;
constexpr int busyLetterColour = 9;
constexpr int emptyLetterColour = 3;
constexpr int detailsColour = 3;
constexpr size_t subjectColumnWidth = 40;
// Counts the letters of both names; the blank between them comes on top.
constexpr size_t nameColumnWidth = 42;

const std::string escape(1, escapeKey);
const std::string enter(1, enterKey);

// Chat k read into the chat state for showing it; CHATS.CHT is open.
void lookAtChat(Door& door, int k) {
  // The record to read is chosen through currentChat, so merely showing a chat changes the
  // caller's current one.
  door.exchange.currentChat = int16_t(k);
  readChatRecord(door);
}

// The same with its own short shared open, so that no wait for a key holds the file.
void lookAtChatShortly(Door& door, int k) {
  openChats(door, ExchangeShare::shared);
  lookAtChat(door, k);
  closeChats(door);
}

bool listsOtherLines(const Door& door) { return remoteAccessOrSuperBbs(door.config); }

std::string fixedSubjectOf(const Door& door, int k) {
  const auto& fixed = door.session.fixedSubject;
  // Chats count from 1, the array from 0. A number outside it gives an empty text, as a chat
  // without a fixed subject does.
  return k >= 1 && size_t(k) <= fixed.size() ? fixed[size_t(k - 1)] : std::string();
}

// All members of the record as read: the table, then any the table could not hold.
std::vector<MemberEntry> recordMembers(const Door& door) {
  const ChatState& chat = door.chat;
  // Copies the entries, so the list stays usable when another record is read into door.chat.
  std::vector<MemberEntry> all(chat.members.begin(), chat.members.begin() + chat.memberCount);
  all.insert(all.end(), chat.overflow.begin(), chat.overflow.end());
  return all;
}

// Names padded so that what follows starts at the same column.
std::string nameColumn(const MemberEntry& m) {
  const size_t used = m.firstName.size() + m.lastName.size();
  // Names of 4 and 5 letters get 33 blanks, which makes 43 characters with the one between them.
  // Longer names still get one blank, so the next column never touches them.
  return m.firstName + " " + m.lastName +
         std::string(used < nameColumnWidth ? nameColumnWidth - used : 1, ' ');
}

bool seesMembers(const Door& door) {
  // Judges the chat last read: an openFlag of 1 shows the names to everybody, any other value only
  // from the sysop's level upwards.
  return door.chat.openFlag == 1 || door.session.securityLevel >= door.config.sysopLevel;
}

void clearForPage(Door& door) {
  clearScreen(door);
  if (door.session.screensDiffer) drawLocalStatusBar(door);
  printAt(door, 1, 1, "");
}

// The caller reads a refusal before he goes on.
void pressEnterToContinue(Door& door) {
  newLine(door);
  printLine(door, "Press [ENTER] to continue");
  waitKey(door);
}

// A caller put into a chat by another line was sent a node message saying so: it is
// taken away, or, when it cannot be, node messages are no longer looked for.
void deleteOwnNodeFile(Door& door) {
  const std::string path =
      door.os.files->resolve(door.config.semaphoreDir + "NODE" + door.session.lineText + ".RA");
  // Only a file that is there and cannot be removed sets the flag; a missing one is the normal
  // case.
  if (door.os.files->fileExists(path) && door.os.files->remove(path) != 0)
    door.session.ownNodeFileStuck = true;
}

// Why the direct chat (read last) cannot be joined.
void showDirectChatRefusal(Door& door) {
  // An invalid chat number ends without a message. For a valid one the stale entry is the reason
  // left over once line number and room are ruled out, so this must be called only after
  // directChatEnterable has said no.
  if (!validChat(door, door.session.directChat)) return;
  if (!lineNumberCanChat(door))
    printLine(door, lineTooHighText);
  else if (chatIsFull(door))
    printLine(door, chatFullText);
  else
    printLine(door, staleEntryText);
  pressEnterToContinue(door);
}

// One line of the chat list for chat k.
void showChatLine(Door& door, int k) {
  // Needs CHATS.CHT open. After the whole list has been drawn, door.chat and currentChat belong to
  // the last chat.
  lookAtChat(door, k);
  const ChatState& chat = door.chat;
  const int members = recordMemberCount(chat);
  setColour(door, titleColour);
  printText(door, "[");
  setColour(door, members > 0 ? busyLetterColour : emptyLetterColour);
  printText(door, chatLetter(k));
  setColour(door, titleColour);
  printText(door, "]");
  std::string subject;
  if (members > 0) {
    printText(door, "   " + padLeft(decimal(members), 4) + "  " +
                        padLeft(decimal(chat.chatMaxWindows), 4) + "    " +
                        (chat.openFlag != 1 ? "Yes" : " No") + "    " +
                        padRight(cut(chat.startTime, 8), 8) + "  ");
    subject = chat.subject;
  } else {
    // This text has the same 34 characters as the busy branch builds, so that the subjects stand
    // below each other. Change both together.
    printText(door, std::string("      0    16    ") + " No" + "         -    ");
    subject = fixedSubjectOf(door, k);
    if (subject.empty()) subject = " - ";
  }
  // A sysop request goes before the record's subject and the fixed one alike.
  if (chat.sysopRequest == 1) subject = sysopChatSubject;
  setColour(door, colour::whiteOnBlue);
  // Cutting first and padding afterwards gives exactly 40 characters, so the blue field is equally
  // wide on every row.
  printText(door, " " + padRight(cut(subject, subjectColumnWidth), subjectColumnWidth));
  setColour(door, titleColour);
  setColour(door, colour::normalCyan);
  newLine(door);
}

void showChatList(Door& door) {
  const int chats = door.settings.chatCount;
  printLine(door, "Chat Chatters  Max. Private  Started   Subject" +
                      padLeft(std::string("Gabbler ") + versionText, 33));
  separatorLine(door);
  for (int k = 1; k <= chats; ++k) showChatLine(door, k);
  // Closes the file chatMenu opened, because menuKey waits for the caller right after this list.
  closeChats(door);
  separatorLine(door);
  setColour(door, titleColour);
  // With all twenty chats the prompt is on the caller's last row: no line end there, or
  // his screen would scroll.
  printText(door, "Use [A.." + chatLetter(chats) + "] to chat, [V] View Chats" +
                      (listsOtherLines(door) ? ", [U] view Users" : "") +
                      ", [?] Help, [ESC] Exit to BBS");
  if (chats < 20) newLine(door);
  if (door.session.screensDiffer) drawLocalStatusBar(door);
}

// With showAgain chatMenu starts a new round and reads all records afresh; with join the chosen
// chat is in currentChat.
enum class MenuChoice { showAgain, join };

// Waits for a key of the menu and acts on it.
MenuChoice menuKey(Door& door) {
  SessionState& s = door.session;
  while (true) {
    const std::string key = waitKey(door);
    if (s.exitRequested) endingCheck(door);
    if (key == escape || key == "-") {
      // When the ending check returns, the session goes on and the menu is drawn again.
      endingCheck(door);
      return MenuChoice::showAgain;
    }
    if (key == "V") {
      viewChats(door);
      return MenuChoice::showAgain;
    }
    if (key == "U") {
      // The prompt does not offer this key here, so it is ignored without a redraw.
      if (!listsOtherLines(door)) continue;
      viewOtherLines(door);
      return MenuChoice::showAgain;
    }
    if (key == "?") {
      showTextFile(door, s.homeDir + "CHATINFO.TXT");
      return MenuChoice::showAgain;
    }
    if (key == enter) return MenuChoice::showAgain;
    // Keys of more than one character are no letters of a chat. The letters A to T give 1 to 20:
    // "C" is 67, less 64 is chat 3. U and V lie beyond T and cannot clash with a chat.
    if (key.size() != 1 || key[0] < 'A' || key[0] > 'T') continue;
    const int k = key[0] - 64;
    if (k > door.settings.chatCount) continue;
    if (!checkChatAccess(door, k)) {
      printLine(door, noAccessText);
      waitKey(door);
      return MenuChoice::showAgain;
    }
    // Drawing the list left currentChat on the last chat, and chatDetails takes its chat from
    // there.
    door.exchange.currentChat = int16_t(k);
    return chatDetails(door) ? MenuChoice::join : MenuChoice::showAgain;
  }
}

}  // namespace

// Each round tries the direct chat first, then the sysop chat, then the list. A shortcut that
// fails but may fall back clears its own request before the next round; otherwise the loop would
// try it forever.
int chatMenu(Door& door) {
  SessionState& s = door.session;
  while (true) {
    // Members whose doors are gone leave first, so that counts and "full" are true.
    dropDeadMembers(door);
    clearScreen(door);
    setColour(door, titleColour);
    // One open serves all three ways below, and each of them closes the file before it waits or
    // returns.
    openChats(door, ExchangeShare::shared);
    if (s.directChat > 0) {
      if (isBbs(door.config, BbsType::remoteAccess)) deleteOwnNodeFile(door);
      const bool enterable = directChatEnterable(door);
      closeChats(door);
      if (enterable) return s.directChat;
      // Only a soft direct chat falls back to the menu; any other gives 0 after the refusal has
      // been shown.
      if (!s.directChatSoft) {
        showDirectChatRefusal(door);
        return 0;
      }
      s.directChat = 0;
      continue;
    }
    if (s.sysopChatStart) {
      const int k = findSysopChat(door);
      closeChats(door);
      if (k > 0) {
        door.exchange.currentChat = int16_t(k);
        return k;
      }
      printLine(door, noSysopChatText);
      waitKey(door);
      s.sysopChatStart = false;
      continue;
    }
    showChatList(door);
    if (menuKey(door) == MenuChoice::join) return door.exchange.currentChat;
  }
}

void viewChats(Door& door) {
  const int chats = door.settings.chatCount;
  dropDeadMembers(door);
  for (int k = 1; k <= chats; ++k) {
    clearForPage(door);
    setColour(door, titleColour);
    printLine(door, "Chat " + chatLetter(k) +
                        "  Started    Chatter                                 BBSline  Scrlength");
    separatorLine(door);
    setColour(door, titleColour);
    // Each page reads its chat when it comes up, so later pages show changes made while the caller
    // was reading earlier ones.
    lookAtChatShortly(door, k);
    const std::string started = std::string(8, ' ') + door.chat.startTime;
    const std::vector<MemberEntry> members = recordMembers(door);
    // A private chat still gets one line for each member: the number of chatters is visible, the
    // names are not.
    for (const MemberEntry& m : members) {
      if (seesMembers(door))
        printLine(door, started + "   " + nameColumn(m) + padRight(decimal(m.lineNumber), 7) +
                            decimal(m.screenHeight));
      else
        printLine(door, started + "   Private chat, sorry.");
    }
    if (members.empty()) printLine(door, "Chat is Empty");
    separatorLine(door);
    setColour(door, titleColour);
    const bool last = k == chats;
    printLine(door, last ? "[ENTER] for Menu" : "[ENTER] for next chat, [ESC] to Return to Menu");
    const std::string key = waitKey(door);
    // Any other key goes on to the next page, and after the last one back to the caller of this
    // function.
    if (key == escape || door.session.exitRequested) return;
  }
}

bool chatDetails(Door& door) {
  const int k = door.exchange.currentChat;
  dropDeadMembers(door);
  lookAtChatShortly(door, k);
  door.exchange.currentChat = int16_t(k);
  clearForPage(door);
  setColour(door, detailsColour);
  const ChatState& chat = door.chat;
  const std::vector<MemberEntry> members = recordMembers(door);
  // Nobody is in the chat, so there are no details to show and the refusals below cannot apply.
  if (members.empty()) return true;

  printLine(door, "Details for Chat " + chatLetter(k));
  separatorLine(door);
  setColour(door, detailsColour);
  printLine(door, "Subject : " + chat.subject);
  printLine(door, "Started : " + chat.startTime);
  printLine(door, "MaxPart.: " + decimal(chat.chatMaxWindows));
  printLine(door, std::string("Private : ") + (chat.openFlag == 1 ? "No" : "Yes"));
  separatorLine(door);
  setColour(door, detailsColour);
  if (seesMembers(door)) {
    for (const MemberEntry& m : members)
      printLine(door, nameColumn(m) + "BBSLINE = " + decimal(m.lineNumber));
    separatorLine(door);
  }
  setColour(door, titleColour);
  printText(door, "[J] Join     [ESC] Return to previous menu");
  // Determined before the wait but told only after "J", so a caller who just looks and leaves sees
  // no refusal.
  const bool stale = findStaleEntry(door);

  while (true) {
    const std::string key = waitKey(door);
    if (door.session.exitRequested || key == escape) return false;
    if (key == "J") break;
  }
  newLine(door);
  newLine(door);
  // Collects the result instead of returning at the first refusal, so that the caller reads all
  // that apply at once.
  bool refused = false;
  if (stale) {
    printLine(door, staleEntryText);
    refused = true;
  }
  if (chat.openFlag != 1) {
    // With a sysop level of 100, a caller of level 90 is refused, while one of 100 is only told
    // that the chat is private and goes on after a key.
    if (door.session.securityLevel < door.config.sysopLevel) {
      printLine(door, privateChatText);
      refused = true;
    } else {
      printLine(door, privateOverruledText);
      waitKey(door);
    }
  }
  // Tests the record as it was read before the wait. The chat may have filled up since, which is
  // why enterChat reads it again under an exclusive open and can still answer chatFull.
  if (chatIsFull(door)) {
    printLine(door, chatFullText);
    refused = true;
  }
  if (!refused) return true;
  pressEnterToContinue(door);
  return false;
}

}  // namespace gabbler
