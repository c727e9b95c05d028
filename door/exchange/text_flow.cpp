// The writer: the caller's keystrokes into his own TextRecord.
//
// TextRecord (252 bytes per channel): generation, textLength, 250 bytes of text. When the
// text would pass 250 bytes the first 200 are dropped and the generation goes up (after
// 250 back to 1), so a reader lowers its position by 200. The owner holds the lock on
// byte 0 while it updates; a reader's two-byte header read fails meanwhile.
#include <algorithm>

#include "common/ticks.hpp"
#include "door/exchange/chat_text.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/exchange/wake.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

constexpr int shiftLength = 200;
constexpr int lastGeneration = 250;

// A shift drops the first 200 bytes of the record, so the readers must have read them
// first. A reader reads a member who wrote lately at every poll (at least once a tick, and
// at once when the write wakes him) and a quiet member within 37 ticks (the quiet-member
// rule). So a shift waits until the write that completed the bytes it drops is
// `readerPollTicks` old and, when that write belongs to writes that began after a quiet
// spell, until their first one is `quietReadTicks` old. A typist never meets the wait; a
// paste or a long macro waits there, its text in the QuickType buffer, instead of pushing
// unread text out of the record.
constexpr int32_t readerPollTicks = 3;
constexpr int32_t quietReadTicks = 38;
// Under the readers' 90 ticks: a writer this quiet may be a quiet member to them.
constexpr int32_t quietSpellTicks = 80;
// The QuickType buffer this full stops the reading of keys until the readers catch up.
constexpr size_t backlogLimit = textAreaLength;

const std::string writing = "Error writing";
const std::string locking = "Error locking";

bool writeOwnRecord(Door& door, int64_t offset, const std::string& bytes) {
  return door.os.files->write(door.exchange.chatText,
                              textRecordOffset(door.exchange.ownChannel) + offset, bytes.data(),
                              bytes.size()) == platform::dosError::none;
}

// The lock around an update of the own record. A failed lock changes nothing: the update
// goes ahead (a reader may then see it half done, never lose it); it is logged once.
void lockForUpdate(Door& door) { checkExchange(door, lockOwnText(door), locking, chatTextFileName); }
void unlockAfterUpdate(Door& door) {
  checkExchange(door, unlockOwnText(door), locking, chatTextFileName);
}

bool shiftNeeded(const TextFlowState& flow) {
  return !flow.ownText.empty() && flow.ownText.size() + flow.typedBuffer.size() > size_t(textAreaLength);
}

// A shift now could drop text a reader has not read yet.
bool shiftMustWait(Door& door) {
  const TextFlowState& flow = door.flow;
  if (door.chat.memberCount <= 1 || !flow.ownWritten) return false;
  const int32_t now = door.os.clock->ticks();
  // All of a short text goes; of a longer one the first 200 bytes.
  const bool dropsAll = flow.ownText.size() < size_t(shiftLength);
  const int32_t written = dropsAll ? flow.lastWriteTick : flow.dropWriteTick;
  const int32_t burst = dropsAll ? flow.burstStartTick : flow.dropBurstTick;
  return tickDifference(written, now) < readerPollTicks || tickDifference(burst, now) < quietReadTicks;
}

// After a write that took the text from `before` bytes to the copy's length.
void noteWrite(Door& door, size_t before) {
  TextFlowState& flow = door.flow;
  const int32_t now = door.os.clock->ticks();
  if (!flow.ownWritten || tickDifference(flow.lastWriteTick, now) >= quietSpellTicks)
    flow.burstStartTick = now;
  flow.lastWriteTick = now;
  flow.ownWritten = true;
  if (before < size_t(shiftLength) && flow.ownText.size() >= size_t(shiftLength)) {
    flow.dropWriteTick = now;
    flow.dropBurstTick = flow.burstStartTick;
  }
}

// Writes the QuickType buffer to the own record (shifting it first when the text would
// not fit) and takes the new text into the copies; what does not fit even after the shift
// stays in the buffer for the next write. False, with the copies and the buffer as they
// were, when a write failed. Writing the same buffer again from the same copies repeats
// the same bytes, so a retry after a partial failure puts the record right.
bool writeTypedBuffer(Door& door) {
  TextFlowState& flow = door.flow;
  std::string text = flow.ownText;
  int16_t generation = flow.ownGeneration;
  bool written = true;
  const bool shift = shiftNeeded(flow);
  if (shift) {
    lockForUpdate(door);
    text.erase(0, std::min<size_t>(shiftLength, text.size()));
    generation = int16_t(generation >= lastGeneration ? 1 : generation + 1);
    std::string area = text;
    area.resize(textAreaLength, ' ');
    written = writeOwnRecord(door, 0, std::string(1, char(generation))) &&
              writeOwnRecord(door, 2, area);
  }
  const size_t room = size_t(textAreaLength) - text.size();
  const std::string part = flow.typedBuffer.substr(0, room);
  const auto length = int16_t(text.size() + part.size());
  // The new bytes go beyond the length the readers know, so they read none of them yet;
  // only the length, written last, shows them. The lock then covers one short write: a
  // reader woken by the change seldom finds the record locked and has to look again.
  written = written && writeOwnRecord(door, 2 + int64_t(text.size()), part);
  if (!shift) lockForUpdate(door);
  written = written && writeOwnRecord(door, 1, std::string(1, char(length)));
  unlockAfterUpdate(door);
  if (!checkExchange(door, written, writing, chatTextFileName)) return false;
  flow.ownText = text + part;
  flow.ownGeneration = generation;
  flow.ownLength = length;
  flow.typedBuffer.erase(0, part.size());
  noteWrite(door, text.size());
  wakeChat(door, door.exchange.currentChat, false);
  return true;
}

bool textRecordOpen(const Door& door) {
  return door.exchange.chatText != platform::noHandle && door.exchange.ownChannel != 0;
}

}  // namespace

void resetOwnText(Door& door) {
  TextFlowState& flow = door.flow;
  flow.ownLength = 0;
  flow.ownGeneration = 0;
  flow.ownText.clear();
  flow.typedBuffer.clear();
  flow.typedCount = 0;
  flow.flushNow = false;
  flow.ownWritten = false;
  if (!textRecordOpen(door)) return;
  lockForUpdate(door);
  const bool written =
      writeOwnRecord(door, 0, std::string(2, '\0') + std::string(textAreaLength, ' '));
  unlockAfterUpdate(door);
  if (checkExchange(door, written, writing, chatTextFileName))
    wakeChat(door, door.exchange.currentChat, false);
}

void writeTypedChar(Door& door, const std::string& text) {
  TextFlowState& flow = door.flow;
  if (!text.empty()) {
    ++flow.typedCount;
    flow.typedBuffer += text;
  }
  const int batch = std::clamp<int>(door.config.quickTypeBuffer, 1, 15);
  if (flow.typedCount == 0 || (flow.typedCount < batch && !flow.flushNow)) return;

  if (textRecordOpen(door)) {
    // More than one record's worth (a paste, a long macro) goes out a shift at a time.
    while (!flow.typedBuffer.empty()) {
      // Kept, and written at a later pass (the idle step's flush, or the next key).
      if ((shiftNeeded(flow) && shiftMustWait(door)) || !writeTypedBuffer(door)) {
        flow.flushNow = true;
        return;
      }
    }
  }
  flow.typedCount = 0;
  flow.typedBuffer.clear();
  flow.flushNow = false;
}

bool typedTextBacklogged(const Door& door) {
  return door.chat.memberCount > 1 && door.flow.typedBuffer.size() >= backlogLimit;
}

void flushTypedText(Door& door) {
  // Only with something to write: a request left standing would send the next key alone.
  if (door.chat.memberCount <= 1 || door.flow.typedCount == 0) return;
  door.flow.flushNow = true;
  writeTypedChar(door, "");
}

}  // namespace gabbler
