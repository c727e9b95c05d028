// The output path: chat bytes first, transfer blocks when the line is free.
#include "door/serial/output.hpp"

#include "common/ticks.hpp"
#include "door/screen/terminal_state.hpp"
#include "door/serial/caller_keys.hpp"
#include "door/serial/line.hpp"
#include "door/serial/line_pace.hpp"
#include "door/serial/uart.hpp"
#include "door/session/idle.hpp"
#include "platform/clock.hpp"
#include "platform/line.hpp"

namespace gabbler {

namespace {

constexpr int32_t sendTicks = 180;

// Offers the text until the line took it all; what it has not taken when the carrier
// goes, after 180 ticks or at midnight is dropped. Single characters too: waiting for
// room without a limit would hang on a stalled connection.
void sendBytes(Door& door, const std::string& text) {
  if (door.serial.uartActive) {
    uartSend(door, text);
    return;
  }
  size_t sent = 0;
  int32_t start = door.os.clock->ticks();
  for (bool first = true;; first = false) {
    if (!first) {
      door.serial.sendWaiting = true;
      idle(door);
      door.serial.sendWaiting = false;
    }
    const size_t n = door.os.line->write(text.data() + sent, text.size() - sent);
    noteLineWrite(door, n);
    sent += n;
    if (sent >= text.size() || !carrierPresent(door) ||
        ticksPassed(start, door.os.clock->ticks(), sendTicks))
      return;
  }
}

// What the line takes of the bytes right now, without waiting.
size_t writeNow(Door& door, const std::string& bytes) {
  if (door.serial.uartActive) return uartOffer(door, bytes);
  const size_t n = door.os.line->write(bytes.data(), bytes.size());
  noteLineWrite(door, n);
  return n;
}

// A block already begun leaves whole before any other byte (chat bytes inside a block
// would break the caller's frame).
void finishBlock(Door& door) {
  if (door.serial.blockRest.empty()) return;
  std::string rest;
  rest.swap(door.serial.blockRest);
  sendBytes(door, rest);
}

}  // namespace

void sendString(Door& door, const std::string& text) {
  if (door.session.localMode || text.empty()) return;
  finishBlock(door);
  // A UTF-8 caller gets the characters, not the code page's bytes; Avatar terminals are
  // code page 437 by nature.
  if (door.serial.utf8 && !avatarMode(door.terminal))
    sendBytes(door, cp437ToUtf8Text(text));
  else
    sendBytes(door, text);
}

void sendLine(Door& door, const std::string& text) { sendString(door, text + "\r\n"); }

bool offerTransferBlock(Door& door, const std::string& block) {
  SerialState& serial = door.serial;
  if (door.session.localMode) return false;
  if (!serial.blockRest.empty()) {
    serial.blockRest.erase(0, writeNow(door, serial.blockRest));
    return false;
  }
  // Chat bytes waiting for room, bytes still leaving (or, where the queue cannot be seen,
  // more than a moment's bytes written for the line's speed) or a key the caller typed:
  // the block would delay them.
  if (serial.sendWaiting || outputPending(door) || lineRunsAhead(door) || inputAvailable(door))
    return false;
  serial.blockRest = block.substr(writeNow(door, block));
  return true;
}

bool transferBlockLeaving(const Door& door) { return !door.serial.blockRest.empty(); }

}  // namespace gabbler
