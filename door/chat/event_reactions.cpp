// What an instance does with an event taken from its own NotifyRecord.
#include "door/chat/event_reactions.hpp"

#include <string>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/one_liners.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/page.hpp"
#include "door/screen/status.hpp"
#include "door/session/log.hpp"

namespace gabbler {

namespace {

constexpr int subjectOffset = 11;
constexpr int subjectLength = 40;

// The sender's name: channel 0 is the sysop, otherwise the member on that channel.
std::string senderName(const Door& door, uint8_t sender) {
  if (sender == 0) return "the Sysop";
  const ChatState& chat = door.chat;
  for (int i = 0; i < chat.memberCount && size_t(i) < chat.members.size(); ++i) {
    const MemberEntry& m = chat.members[size_t(i)];
    if (m.channel == sender) return m.firstName + " " + m.lastName;
  }
  return "Unknown";
}

// The subject as the chat record holds it now (a short shared open).
std::string currentSubject(Door& door) {
  const bool openHere = door.exchange.chatsFile == platform::noHandle;
  if (openHere) openChats(door, ExchangeShare::shared);
  uint8_t bytes[subjectLength];
  size_t got = 0;
  std::string subject = door.chat.subject;
  if (door.os.files->read(door.exchange.chatsFile,
                          chatRecordOffset(door.settings, door.exchange.currentChat) + subjectOffset,
                          bytes, sizeof bytes, got) == platform::dosError::none &&
      got == sizeof bytes)
    subject = printableText(getText(bytes, subjectLength));
  if (openHere) closeChats(door);
  return subject;
}

bool hasFixedSubject(const Door& door) {
  const int k = door.exchange.currentChat;
  return k >= 1 && size_t(k) <= door.session.fixedSubject.size() &&
         !door.session.fixedSubject[size_t(k - 1)].empty();
}

// A member left: the next rebuild drops his window and its redraw tells why. Until then
// his record is not read: he may be back on the same channel with a new one already.
void memberLeft(Door& door, uint8_t sender, const std::string& name, const std::string& reason) {
  ChatState& chat = door.chat;
  for (int i = 0; i < chat.memberCount && size_t(i) < chat.members.size(); ++i) {
    MemberEntry& m = chat.members[size_t(i)];
    if (sender != 0 && m.channel == sender && m.lineNumber != door.session.lineNumber) {
      m.departed = true;
      m.notResponding = true;
    }
  }
  WindowState& w = door.windows;
  w.departedName = name;
  w.departedReason = reason;
  w.departedNote = true;
  w.layoutChanged = true;
}

// Left for a reason of his door (inactivity, time, carrier): everybody is told.
void memberDropped(Door& door, uint8_t sender, const std::string& name, const std::string& reason) {
  showStatus(door, name + reason);
  showLocal(door, name + reason);
  memberLeft(door, sender, name, reason);
}

}  // namespace

void reactToEvent(Door& door, uint8_t code, uint8_t sender) {
  SessionState& s = door.session;
  const std::string name = senderName(door, sender);
  switch (code) {
    case event::arrived: door.windows.layoutChanged = true; break;
    case event::subjectChanged: {
      const std::string subject = currentSubject(door);
      if (!hasFixedSubject(door)) door.chat.subject = subject;
      showStatus(door, "Subject changed to " + subject);
      break;
    }
    case event::privateToggled: {
      const bool wasOpen = door.chat.openFlag == 1;
      door.chat.openFlag = int16_t(wasOpen ? 0 : 1);
      showStatus(door, name + " " + (wasOpen ? "turned Private ON" : "turned Private OFF"));
      break;
    }
    case event::oneLiner: receiveOneLiner(door); break;
    case event::left:
      showLocal(door, name + " left this chat");
      memberLeft(door, sender, name, " has just left");
      break;
    case event::forcedOut:
      showStatus(door, name + " forced you to leave");
      s.exitRequested = true;
      break;
    case event::pagingSysop: showStatus(door, name + " is paging the Sysop"); break;
    case event::asciiArrived:
      door.windows.layoutChanged = true;
      door.windows.asciiArrivalNote = true;
      break;
    case event::shelled: showStatus(door, name + " shelled to DOS"); break;
    case event::backFromShell: showStatus(door, name + " returned from his shell to DOS"); break;
    case event::sysopArrived:
      door.windows.layoutChanged = true;
      // The sysop came: the page is answered.
      answerPage(door);
      break;
    case event::leftInactive: memberDropped(door, sender, name, " was disconnected for inactivity"); break;
    case event::leftOutOfTime: memberDropped(door, sender, name, " is out of time"); break;
    case event::leftHungUp: memberDropped(door, sender, name, " has hung up"); break;
    case event::spyOn:
      // Logged for the rest of this chat, as a chat record marked for spying does.
      if (!s.spyMode) {
        s.spyMode = true;
        s.spyFromControlFile = true;
      }
      break;
    case event::chatClosed:
      showStatus(door, name + " closed the chat");
      s.exitRequested = true;
      break;
    default: break;
  }
}

}  // namespace gabbler
