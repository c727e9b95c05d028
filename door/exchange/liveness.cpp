#include "door/exchange/liveness.hpp"

#include <algorithm>
#include <cstring>

#include "common/bytes.hpp"
#include "common/liveness.hpp"
#include "common/text.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/wake.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

bool chatsListChannel(Door& door, int channel);

namespace {

// A channel nobody is on says "not in a chat" (255, 0) in its event record.
bool clearNotifyRecord(Door& door, int channel) {
  Handle notify = noHandle;
  if (door.os.files->open(exchangePath(door, notifyFileName), Access::readWrite, Share::denyNone,
                          openExisting, notify) != dosError::none)
    return false;
  const uint8_t notInChat[2] = {notifyNotInChat, 0};
  const bool written =
      door.os.files->write(notify, notifyRecordOffset(channel), notInChat, 2) == dosError::none;
  door.os.files->close(notify);
  return checkExchange(door, written, "Error writing", notifyFileName);
}

bool slotIsFree(const uint8_t* slot) {
  return std::all_of(slot, slot + 40, [](uint8_t b) { return b == ' '; });
}

bool slotIsDead(const ChannelLives& lives, const uint8_t* slot) {
  return memberIsDead(lives, slot[40], getI16(slot + 42));
}

// Used slots of a record (packed from the first; the first free one ends the list).
int usedSlots(const std::vector<uint8_t>& record, int slots) {
  int used = 0;
  while (used < slots && !slotIsFree(&record[size_t(chatHeaderLength + used * memberSlotLength)]))
    ++used;
  return used;
}

bool readRecord(Door& door, Handle h, int chat, std::vector<uint8_t>& record) {
  record.assign(size_t(chatRecordLength(door.settings)), ' ');
  size_t got = 0;
  return door.os.files->read(h, chatRecordOffset(door.settings, chat), record.data(),
                             record.size(), got) == dosError::none &&
         got == record.size();
}

bool hasDeadSlot(const ChannelLives& lives, const std::vector<uint8_t>& record, int slots) {
  const int used = usedSlots(record, slots);
  for (int i = 0; i < used; ++i)
    if (slotIsDead(lives, &record[size_t(chatHeaderLength + i * memberSlotLength)])) return true;
  return false;
}

// Tells the members left in `chat` that the dead one hung up, as his own door would
// have done. One pass: a member whose record still holds an event misses this one, but
// his next look at the chat no longer shows the dead member.
void tellSurvivors(Door& door, int chat, int deadChannel, const std::vector<int>& survivors) {
  if (survivors.empty() || door.exchange.locksFile != noHandle) return;
  Handle notify = noHandle;
  if (door.os.files->open(exchangePath(door, notifyFileName), Access::readWrite, Share::denyNone,
                          openExisting, notify) != dosError::none)
    return;
  lockChat(door, chat);
  for (int channel : survivors) {
    if (!validChannel(door, channel)) continue;
    uint8_t code = notifyNotInChat;
    size_t got = 0;
    if (door.os.files->read(notify, notifyRecordOffset(channel), &code, 1, got) != dosError::none ||
        got != 1 || code != notifyEmpty)
      continue;
    const uint8_t message[2] = {event::leftHungUp, uint8_t(deadChannel)};
    if (door.os.files->write(notify, notifyRecordOffset(channel), message, 2) == dosError::none)
      wakeChannel(door, channel);
  }
  unlockChat(door, chat);
  door.os.files->close(notify);
}

// After their slots went, the dead members' channels go too: a claim passes over a dead
// channel that a chat still lists, and without this its mark would stay (a second channel
// of that line for the checks) until some later claim. One attempt at the exclusive open,
// under which no claim runs: when it is busy, the next claim takes the channel back.
void freeDeadChannels(Door& door, const std::vector<DeadMember>& gone) {
  Handle h = noHandle;
  if (gone.empty() || door.os.files->open(exchangePath(door, channelsFileName), Access::readWrite,
                                          Share::denyAll, openExisting, h) != dosError::none)
    return;
  Handle live = openLivenessFile(door);
  for (const DeadMember& m : gone) {
    if (!validChannel(door, m.channel)) continue;
    uint8_t mark = 0;
    size_t got = 0;
    if (door.os.files->read(h, m.channel - 1, &mark, 1, got) != dosError::none || got != 1 || mark == 0)
      continue;
    // Claimed again since (its lock held), or listed again: not ours to free.
    if (channelLiveness(door, live, m.channel) != Liveness::free || chatsListChannel(door, m.channel))
      continue;
    if (!clearNotifyRecord(door, m.channel)) continue;
    const uint8_t freeMark = 0;
    if (door.os.files->write(h, m.channel - 1, &freeMark, 1) != dosError::none) continue;
    writeLog(door, "Freed channel " + decimal(m.channel) + " of line " + decimal(mark == 255 ? 0 : mark) +
                       ", left by a door that is gone");
  }
  if (live != noHandle) door.os.files->close(live);
  door.os.files->close(h);
}

}  // namespace

bool memberIsDead(const ChannelLives& lives, int channel, int lineNumber) {
  if (!lives.known || channel < 1 || size_t(channel) >= lives.mark.size()) return false;
  const uint8_t mark = lives.mark[size_t(channel)];
  if (mark == 0) return false;
  const bool ownMark = lineNumber >= 0 && lineNumber <= 254 && mark == channelByteForLine(lineNumber);
  return !ownMark || !lives.alive[size_t(channel)];
}

Handle openLivenessFile(Door& door) {
  Handle h = noHandle;
  if (door.os.files->open(exchangePath(door, channelsFileName), Access::readWrite,
                          Share::denyNone, openExisting | lockOnly, h) != dosError::none)
    return noHandle;
  return h;
}

Liveness channelLiveness(Door& door, Handle probe, int channel) {
  if (probe == noHandle) return Liveness::unknown;
  const int result = door.os.files->testLock(probe, livenessOffset(channel), 1);
  if (result == dosError::none) return Liveness::free;
  return isBusy(result) ? Liveness::held : Liveness::unknown;
}

ChannelLives readChannelLives(Door& door) {
  ChannelLives lives;
  const int channels = std::clamp<int>(door.config.maxChatters, 0, livenessChannels);
  lives.mark.assign(size_t(channels + 1), 0);
  lives.alive.assign(size_t(channels + 1), false);
  Handle probe = openLivenessFile(door);
  if (probe == noHandle) return lives;
  size_t got = 0;
  if (channels > 0 &&
      door.os.files->read(probe, 0, &lives.mark[1], size_t(channels), got) == dosError::none) {
    lives.known = true;
    for (int c = 1; c <= channels; ++c) {
      if (size_t(c) > got) lives.mark[size_t(c)] = 0;
      if (lives.mark[size_t(c)] != 0) lives.alive[size_t(c)] = !channelIsDead(door, probe, c);
    }
  }
  door.os.files->close(probe);
  return lives;
}

bool holdLiveness(Door& door, Handle handle, int channel) {
  dropLiveness(door);
  door.exchange.livenessFile = handle;
  return handle != noHandle &&
         door.os.files->lock(handle, livenessOffset(channel), 1) == dosError::none;
}

void dropLiveness(Door& door) {
  if (door.exchange.livenessFile == noHandle) return;
  door.os.files->close(door.exchange.livenessFile);
  door.exchange.livenessFile = noHandle;
}

std::vector<DeadMember> dropDeadMembers(Door& door, bool fromClaim) {
  std::vector<DeadMember> dropped;
  // Never while this door has CHATS.CHT open itself: the exclusive open would wait for it.
  if (door.exchange.chatsFile != noHandle) return dropped;
  const int chats = std::min<int>(door.settings.chatCount, 20);
  const int slots = chatSlots(door.settings);
  if (chats < 1 || slots < 1) return dropped;
  // A first look under a short shared open: nearly always nobody is dead, and nothing
  // more is done.
  ChannelLives lives = readChannelLives(door);
  if (!lives.known) return dropped;
  std::vector<int> suspects;
  {
    Handle h = noHandle;
    if (door.os.files->open(exchangePath(door, chatsFileName), Access::readWrite,
                            Share::denyNone, openExisting, h) != dosError::none)
      return dropped;
    std::vector<uint8_t> record;
    for (int k = 1; k <= chats; ++k)
      if (readRecord(door, h, k, record) && hasDeadSlot(lives, record, slots)) suspects.push_back(k);
    door.os.files->close(h);
  }
  for (int k : suspects) {
    // Tested again under the exclusive open: a channel reclaimed since the first look
    // belongs to a running door now, and only a record nobody else changes is rewritten.
    openChats(door, ExchangeShare::exclusive);
    const Handle h = door.exchange.chatsFile;
    std::vector<uint8_t> record;
    std::vector<DeadMember> gone;
    std::vector<int> survivors;
    if (readRecord(door, h, k, record)) {
      lives = readChannelLives(door);
      const int used = usedSlots(record, slots);
      std::vector<uint8_t> kept;
      for (int i = 0; i < used; ++i) {
        const uint8_t* slot = &record[size_t(chatHeaderLength + i * memberSlotLength)];
        if (slotIsDead(lives, slot)) {
          gone.push_back({k, slot[40], getI16(slot + 42)});
        } else {
          kept.insert(kept.end(), slot, slot + memberSlotLength);
          survivors.push_back(slot[40]);
        }
      }
      if (!gone.empty()) {
        std::vector<uint8_t> members(size_t(slots * memberSlotLength), ' ');
        std::copy(kept.begin(), kept.end(), members.begin());
        if (kept.empty()) record[1] = 0;  // nobody left to have asked for the sysop
        if (kept.empty()) record[0] = 1;  // an empty chat is open
        std::copy(members.begin(), members.end(), record.begin() + chatHeaderLength);
        const bool written =
            door.os.files->write(h, chatRecordOffset(door.settings, k), record.data(),
                                 record.size()) == dosError::none;
        if (!checkExchange(door, written, "Error writing", chatsFileName)) gone.clear();
        if (written) chatsChanged(door, k);
      }
    }
    closeChats(door);
    for (const DeadMember& m : gone) {
      if (!fromClaim)
        writeLog(door, "Line " + decimal(m.lineNumber) + " left chat " + chatLetter(k) +
                           " without leaving (channel " + decimal(m.channel) + "), taken out");
      tellSurvivors(door, k, m.channel, survivors);
      dropped.push_back(m);
    }
  }
  // A claim (which has CHANNELS.CHT open itself) frees the one channel it takes back.
  if (!fromClaim) freeDeadChannels(door, dropped);
  return dropped;
}

// True when a chat still lists `channel`, or when CHATS.CHT cannot be read to tell.
bool chatsListChannel(Door& door, int channel) {
  const int chats = std::min<int>(door.settings.chatCount, 20);
  const int slots = chatSlots(door.settings);
  if (chats < 1 || slots < 1) return false;
  Handle h = noHandle;
  if (door.os.files->open(exchangePath(door, chatsFileName), Access::read, Share::denyNone,
                          openExisting, h) != dosError::none)
    return true;
  bool listed = false;
  std::vector<uint8_t> record;
  for (int k = 1; k <= chats && !listed; ++k) {
    if (!readRecord(door, h, k, record)) continue;  // a record the file lacks lists nobody
    const int used = usedSlots(record, slots);
    for (int i = 0; i < used; ++i)
      if (record[size_t(chatHeaderLength + i * memberSlotLength + 40)] == channel) listed = true;
  }
  door.os.files->close(h);
  return listed;
}

bool clearDeadChannel(Door& door, int channel, uint8_t mark) {
  dropDeadMembers(door, true);
  // A slot that could not be taken out would show the new owner's text in the dead
  // member's window: such a channel waits for a later claim or look at the chats.
  if (chatsListChannel(door, channel)) return false;
  // Nobody sends to a channel that is not in a chat; the new owner empties the code
  // when it enters.
  clearNotifyRecord(door, channel);
  writeLog(door, "Reclaimed channel " + decimal(channel) + " of line " +
                     decimal(mark == 255 ? 0 : mark) + ", left by a door that is gone");
  return true;
}

}  // namespace gabbler
