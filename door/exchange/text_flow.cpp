// The writer: the caller's keystrokes into his own TextRecord.
//
// TextRecord (252 bytes per channel): generation, textLength, 250 bytes of text. When the
// text would pass 250 bytes the first 200 are dropped and the generation goes up (after
// 250 back to 1), so a reader lowers its position by 200. The owner holds the lock on
// byte 0 while it updates; a reader's two-byte header read fails meanwhile.
#include <algorithm>

#include "door/exchange/chat_text.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/text_flow.hpp"

namespace gabbler {

namespace {

constexpr int shiftLength = 200;
constexpr int lastGeneration = 250;

void writeOwnRecord(Door& door, int64_t offset, const std::string& bytes) {
  door.os.files->write(door.exchange.chatText, textRecordOffset(door.exchange.ownChannel) + offset,
                       bytes.data(), bytes.size());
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
  if (!textRecordOpen(door)) return;
  lockOwnText(door);
  writeOwnRecord(door, 0, std::string(2, '\0') + std::string(textAreaLength, ' '));
  unlockOwnText(door);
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
    lockOwnText(door);  // a failed lock changes nothing: the update goes ahead
    // The length follows the bytes, not the keystrokes, so readers never read past them.
    if (flow.ownText.size() + flow.typedBuffer.size() > size_t(textAreaLength)) {
      flow.ownText.erase(0, std::min<size_t>(shiftLength, flow.ownText.size()));
      flow.ownGeneration = int16_t(flow.ownGeneration >= lastGeneration ? 1 : flow.ownGeneration + 1);
      std::string area = flow.ownText;
      area.resize(textAreaLength, ' ');
      writeOwnRecord(door, 0, std::string(1, char(flow.ownGeneration)));
      writeOwnRecord(door, 2, area);
    }
    // More than fits even after a shift (never with a buffer of at most 15) is cut.
    const size_t room = size_t(textAreaLength) - flow.ownText.size();
    if (flow.typedBuffer.size() > room) flow.typedBuffer.resize(room);
    flow.ownLength = int16_t(flow.ownText.size() + flow.typedBuffer.size());
    writeOwnRecord(door, 1, std::string(1, char(flow.ownLength)));
    writeOwnRecord(door, 2 + int64_t(flow.ownText.size()), flow.typedBuffer);
    flow.ownText += flow.typedBuffer;
    unlockOwnText(door);
  }
  flow.typedCount = 0;
  flow.typedBuffer.clear();
  flow.flushNow = false;
}

void flushTypedText(Door& door) {
  // Only with something to write: a request left standing would send the next key alone.
  if (door.chat.memberCount <= 1 || door.flow.typedCount == 0) return;
  door.flow.flushNow = true;
  writeTypedChar(door, "");
}

}  // namespace gabbler
