/*
 * Turns one fixed-length record of CHATS.CHT into door.chat and back. A change runs through
 * openChats, readChatRecord, an edit of door.chat, writeChatRecord and closeChats;
 * exchange.currentChat picks the record and exchange.chatsFile carries the handle between the
 * calls. Reading also rearranges: colours are handed out, surplus members go to the overflow and
 * the own entry goes last.
 */
#include "door/exchange/chat_record.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/exchange/wake.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr int nameWidth = 20;

bool slotIsFree(const uint8_t* slot) {
  return std::all_of(slot, slot + 2 * nameWidth, [](uint8_t b) { return b == ' '; });
}

MemberEntry decodeSlot(const uint8_t* slot) {
  MemberEntry m;
  m.firstName = printableText(getText(slot, nameWidth));
  m.lastName = printableText(getText(slot + nameWidth, nameWidth));
  m.channel = slot[40];
  m.screenHeight = slot[41];
  m.lineNumber = getI16(slot + 42);
  return m;
}

void encodeSlot(uint8_t* slot, const MemberEntry& m) {
  putText(slot, m.firstName, nameWidth);
  putText(slot + nameWidth, m.lastName, nameWidth);
  slot[40] = uint8_t(m.channel);
  // A height of 300 is stored as 255; the cast alone would wrap it to 44.
  slot[41] = uint8_t(std::clamp<int>(m.screenHeight, 0, 255));
  putI16(slot + 42, m.lineNumber);
}

void swapIdentity(MemberEntry& a, MemberEntry& b) {
  MemberEntry keep;
  copyMemberIdentity(keep, a);
  copyMemberIdentity(a, b);
  copyMemberIdentity(b, keep);
}

// Index of the own entry among `count` members: the one with the own line number and
// channel, else the first with the own line number; -1 when none.
template <typename Members>
int ownIndex(const Door& door, const Members& members, int count) {
  const int own = door.session.lineNumber;
  const int channel = door.exchange.ownChannel;
  // While ownChannel is 0 no channel is claimed, so only the line number can identify the entry.
  if (channel != 0)
    for (int i = 0; i < count; ++i)
      if (members[i].lineNumber == own && members[i].channel == channel) return i;
  for (int i = 0; i < count; ++i)
    if (members[i].lineNumber == own) return i;
  return -1;
}

// The palette carries on from one read to the next: two members on other lines get 9 and 14 on the
// first read, 4 and 6 on the second. The own line, or a multiColor other than 1, gets
// ownWindowColour and uses up no palette entry.
int16_t nextWindowColour(Door& door, const MemberEntry& m) {
  if (door.config.multiColor != 1 || m.lineNumber == door.session.lineNumber)
    return ownWindowColour;
  ChatState& chat = door.chat;
  if (chat.paletteNext < 0 || chat.paletteNext >= int16_t(windowPalette.size()))
    chat.paletteNext = 0;
  const int16_t colour = windowPalette[size_t(chat.paletteNext)];
  if (++chat.paletteNext >= int16_t(windowPalette.size())) chat.paletteNext = 0;
  return colour;
}

}  // namespace

void copyMemberIdentity(MemberEntry& to, const MemberEntry& from) {
  to.firstName = from.firstName;
  to.lastName = from.lastName;
  to.channel = from.channel;
  to.screenHeight = from.screenHeight;
  to.lineNumber = from.lineNumber;
  to.windowColour = from.windowColour;
}

std::string printableText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return out;
}

void sizeMemberTable(Door& door) {
  const Configuration& config = door.config;
  int limit =
      std::min({chatSlots(door.settings), door.session.userScreenLines / 3, int(config.maxChatters)});
  // A negative limit would become a huge size_t in the assign below. With 10 slots, 25 screen
  // lines and maxChatters 6, the limit is min(10, 8, 6) = 6.
  if (limit < 0) limit = 0;
  door.chat.memberLimit = int16_t(limit);
  door.chat.members.assign(size_t(limit), MemberEntry{});
  door.chat.memberCount = 0;
  door.chat.overflow.clear();
}

void openChats(Door& door, ExchangeShare share) {
  door.exchange.chatsFile = openExchangeFile(door, chatsFileName, share);
}

void closeChats(Door& door) {
  ExchangeState& x = door.exchange;
  if (x.chatsFile == noHandle) return;
  door.os.files->close(x.chatsFile);
  x.chatsFile = noHandle;
  // Woken after the close, so that nobody woken finds the file still held.
  if (x.chatsWritten) wakeChat(door, x.chatsWrittenChat, true);
  x.chatsWritten = false;
}

int readChatRecord(Door& door) {
  ChatState& chat = door.chat;
  if (chat.members.size() != size_t(chat.memberLimit) || chat.members.empty())
    sizeMemberTable(door);
  const int k = door.exchange.currentChat;
  const int slots = chatSlots(door.settings);
  std::vector<uint8_t> record(size_t(chatRecordLength(door.settings)), ' ');

  // A record that is not wholly there reads as an empty chat; the caller decides
  // whether it can go on.
  int result = dosError::none;
  if (!validChat(door, k)) {
    result = recordBeyondEnd;
  } else if (door.exchange.chatsFile == noHandle) {
    result = dosError::invalidHandle;
  } else {
    size_t got = 0;
    result = door.os.files->read(door.exchange.chatsFile, chatRecordOffset(door.settings, k),
                                 record.data(), record.size(), got);
    if (result == dosError::none && got < record.size()) result = recordBeyondEnd;
  }
  // Wipes what a short read left behind. The first slot then counts as free, the member loop ends
  // at once, and openFlag, which would be 32 from the space, is set to 1 further down.
  if (result != dosError::none) std::fill(record.begin(), record.end(), uint8_t(' '));

  const uint8_t* p = record.data();
  chat.openFlag = p[0];
  chat.sysopRequest = p[1];
  const bool spied = p[2] == 1;
  chat.startTime = printableText(getText(p + 3, 8));
  chat.subject = printableText(getText(p + 11, 40));
  if (k >= 1 && size_t(k) <= door.session.fixedSubject.size() &&
      !door.session.fixedSubject[size_t(k - 1)].empty())
    chat.subject = trimRight(door.session.fixedSubject[size_t(k - 1)]);

  std::vector<MemberEntry> all;
  int smallestScreen = 99;
  for (int i = 0; i < slots; ++i) {
    const uint8_t* slot = p + chatHeaderLength + memberSlotLength * i;
    if (slotIsFree(slot)) break;
    all.push_back(decodeSlot(slot));
    smallestScreen = std::min<int>(smallestScreen, all.back().screenHeight);
  }

  // More members than the table holds: keep the own entry in the table, the rest of
  // the surplus goes to the overflow so that a rewrite keeps every member.
  const int limit = chat.memberLimit;
  const int inTable = std::min<int>(int(all.size()), limit);
  if (int(all.size()) > limit && limit > 0 && ownIndex(door, all, limit) < 0) {
    const int own = ownIndex(door, all, int(all.size()));
    // With a limit of 4 and six members, an own entry at index 5 trades places with index 3, and
    // the member from index 3 lands in the overflow.
    if (own >= limit) std::swap(all[size_t(limit - 1)], all[size_t(own)]);
  }
  chat.overflow.assign(all.begin() + inTable, all.end());

  chat.memberCount = int16_t(inTable);
  for (int i = 0; i < inTable; ++i) {
    all[size_t(i)].windowColour = nextWindowColour(door, all[size_t(i)]);
    copyMemberIdentity(chat.members[size_t(i)], all[size_t(i)]);
  }
  for (int i = inTable; i < limit; ++i) copyMemberIdentity(chat.members[size_t(i)], MemberEntry{});

  // A spy flag without members means nothing.
  chat.spied = spied && !all.empty();
  if (all.empty()) chat.openFlag = 1;

  const int own = ownIndex(door, chat.members, inTable);
  // Members A, own, B, C become A, C, B, own, and a later writeChatRecord stores them in that
  // order. The colours given out above move along with the identities.
  if (own >= 0 && own < inTable - 1)
    swapIdentity(chat.members[size_t(own)], chat.members[size_t(inTable - 1)]);

  // Overflow members count too: heights 25 and 50 give 25 / 3 = 8. An empty chat keeps the
  // starting 99, whose 33 is cut to 16.
  chat.chatMaxWindows = int16_t(std::min(smallestScreen / 3, 16));
  return result;
}

// Only switches logging on. A session that already logs returns early, so spyFromControlFile is
// set only when the chat's flag was the cause.
void followChatSpyFlag(Door& door) {
  if (!door.chat.spied || door.session.spyMode) return;
  door.session.spyMode = true;
  door.session.spyFromControlFile = true;
}

// Stores whatever door.chat holds, so currentChat must still name the chat that was read. After a
// failed readChatRecord that state is an empty chat, and writing it would wipe the members.
int writeChatRecord(Door& door) {
  const int k = door.exchange.currentChat;
  if (!validChat(door, k) || door.exchange.chatsFile == noHandle) return dosError::invalidHandle;
  const ChatState& chat = door.chat;
  const int slots = chatSlots(door.settings);
  std::vector<uint8_t> record(size_t(chatRecordLength(door.settings)), ' ');
  uint8_t* p = record.data();
  p[0] = uint8_t(chat.openFlag);
  p[1] = uint8_t(chat.sysopRequest);
  // Taken from the session and not from chat.spied: without followChatSpyFlag after the read, a
  // caller who does not log would clear the chat's flag.
  p[2] = door.session.spyMode ? 1 : 0;
  putText(p + 3, chat.startTime, 8);
  putText(p + 11, chat.subject, 40);
  int slot = 0;
  auto put = [&](const MemberEntry& m) {
    // The bound keeps encodeSlot inside the buffer; slot moves on once per stored member, so the
    // used slots stay packed.
    if (slot < slots) encodeSlot(p + chatHeaderLength + memberSlotLength * slot++, m);
  };
  for (int i = 0; i < chat.memberCount && size_t(i) < chat.members.size(); ++i)
    put(chat.members[size_t(i)]);
  for (const MemberEntry& m : chat.overflow) put(m);
  const int error = door.os.files->write(door.exchange.chatsFile, chatRecordOffset(door.settings, k),
                                         record.data(), record.size());
  if (error == dosError::none) chatsChanged(door, k);
  return error;
}

}  // namespace gabbler
