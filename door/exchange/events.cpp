#include "door/chat/event_reactions.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/liveness.hpp"
#include "door/exchange/notify_records.hpp"
#include "door/screen/terminal.hpp"
#include "door/session/time_check.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

constexpr int broadcastRetries = 12;
constexpr int32_t eventPollTicks = 22;

bool isOther(const Door& door, const MemberEntry& m) {
  return m.channel != door.exchange.ownChannel;
}

}  // namespace

void broadcastEvent(Door& door, uint8_t code) {
  TextFlowState& flow = door.flow;
  ChatState& chat = door.chat;
  if (flow.broadcastBusy) return;
  if (door.exchange.notifyFile == platform::noHandle || door.exchange.ownChannel == 0) return;
  flow.broadcastBusy = true;
  for (MemberEntry& m : chat.members) m.notified = false;
  const NotifyRecord message{code, uint8_t(door.exchange.ownChannel)};
  const int chatNumber = door.exchange.currentChat;

  bool firstPass = true;
  for (int retries = 0;;) {
    if (!firstPass) {
      // The member we wait for may be broadcasting to us: empty our own record so that
      // both of us make progress.
      pollEvents(door);
      ++retries;
      waitForRetry(door, "Another Chatter is not responding", retries);
    }
    // From the second pass on: a member whose door is gone never empties his record, and
    // waiting the whole round for him would hold up this door's text and screen.
    const ChannelLives lives = firstPass ? ChannelLives{} : readChannelLives(door);
    firstPass = false;
    lockChat(door, chatNumber);
    bool everyoneNotified = true;
    for (int i = 0; i < chat.memberCount && size_t(i) < chat.members.size(); ++i) {
      MemberEntry& m = chat.members[size_t(i)];
      if (!isOther(door, m) || m.notified) continue;
      // A member gone quiet, or a slot naming no real channel, is never written to.
      if (m.notResponding || !validChannel(door, m.channel)) {
        m.notified = true;
        continue;
      }
      uint8_t waiting = 0;
      if (!readNotifyCode(door, m.channel, waiting)) {
        everyoneNotified = false;
      } else if (waiting == notifyEmpty) {
        if (writeNotify(door, m.channel, message))
          m.notified = true;
        else
          everyoneNotified = false;
      } else if (waiting == notifyNotInChat) {
        m.notified = true;
      } else if (memberIsDead(lives, m.channel, m.lineNumber)) {
        m.notified = true;
        m.notResponding = true;
      } else {
        everyoneNotified = false;  // an earlier event still waits there
      }
    }
    unlockChat(door, chatNumber);
    checkTimeAndSemaphores(door);
    if (everyoneNotified || retries >= broadcastRetries) break;
  }
  flow.broadcastBusy = false;
}

void pollEvents(Door& door) {
  const int channel = door.exchange.ownChannel;
  if (door.exchange.notifyFile == platform::noHandle || channel == 0) return;
  const int32_t now = door.os.clock->ticks();
  TextFlowState& flow = door.flow;
  if (now >= flow.lastEventPoll && now - flow.lastEventPoll < eventPollTicks) return;
  flow.lastEventPoll = now;
  NotifyRecord record;
  if (!readNotify(door, channel, record) || record.code == notifyEmpty) return;
  // The reaction may draw: a prompt being read puts its cursor and colours back after it.
  InputState& input = door.input;
  if (input.lineInputActive && input.inputUndisturbed) {
    setColour(door, colour::normalCyan);
    setColour(door, 3);
    input.inputUndisturbed = false;
  }
  // A one-liner stays until its text has been read.
  if (record.code != event::oneLiner)
    checkExchange(door, writeOwnNotifyCode(door, notifyEmpty), "Error writing", notifyFileName);
  reactToEvent(door, record.code, record.sender);
}

}  // namespace gabbler
