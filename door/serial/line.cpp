// The line operations over the three modes.
#include "door/serial/line.hpp"

#include "common/ticks.hpp"
#include "door/serial/uart.hpp"
#include "door/session/idle.hpp"
#include "platform/clock.hpp"
#include "platform/line.hpp"

namespace gabbler {

namespace {

// At about 18 ticks a second, readBlock waits some ten seconds and hangUp some four.
constexpr int32_t readTicks = 180;
constexpr int32_t hangUpTicks = 72;

}  // namespace

bool carrierPresent(Door& door) {
  // A hang-up or shutdown signal ends the call in every mode, the local one included: the
  // door then leaves through its carrier-loss path and writes everything back.
  if (door.os.lineSignalReceived()) return false;
  if (door.session.localMode) return true;
  return door.os.line->carrier();
}

bool inputAvailable(Door& door) {
  if (door.session.localMode) return false;
  // Bytes the key reader has already taken off the line still count as input, though the line
  // itself may be empty.
  if (!door.serial.keyBuffer.empty()) return true;
  if (door.serial.uartActive) {
    // The receive ring fills only when serviceUart runs, so its count is out of date until then.
    serviceUart(door);
    return door.serial.rx.count != 0;
  }
  return door.os.line->available() > 0;
}

std::string readChar(Door& door) {
  if (door.session.localMode) return {};
  // Kept bytes are older than anything on the line, so they must leave first to hold the typing
  // order.
  if (std::string& kept = door.serial.keyBuffer; !kept.empty()) {
    std::string byte(1, kept[0]);
    kept.erase(0, 1);
    return byte;
  }
  if (door.serial.uartActive) {
    serviceUart(door);
    return uartReadByte(door);
  }
  char c;
  if (door.os.line->read(&c, 1) != 1) return {};
  return std::string(1, c);
}

bool outputPending(Door& door) {
  if (door.session.localMode) return false;
  if (door.serial.uartActive) {
    serviceUart(door);
    if (door.serial.tx.count != 0) return true;
  }
  // An empty ring is not enough: bytes it passed on may still wait in the line's own queue.
  return !door.os.line->outputEmpty();
}

void bufferArrivedInput(Door& door, size_t upTo) {
  std::string& kept = door.serial.keyBuffer;
  if (door.session.localMode || kept.size() >= upTo) return;
  if (door.serial.uartActive) {
    serviceUart(door);
    while (door.serial.rx.count > 0 && kept.size() < upTo) kept += uartReadByte(door);
    return;
  }
  char scratch[256];
  // The limit includes what is already kept: with 1 byte kept and upTo 3, at most 2 are read. The
  // early return above keeps this subtraction from wrapping below zero.
  const size_t want = upTo - kept.size();
  const size_t n = door.os.line->read(scratch, want < sizeof scratch ? want : sizeof scratch);
  kept.append(scratch, n);
}

void purgeInput(Door& door) {
  if (door.session.localMode) return;
  // Input can wait in the key buffer, the ring and the line; any one left full would bring old
  // bytes back.
  door.serial.keyBuffer.clear();
  if (door.serial.uartActive) purgeRing(door.serial.rx);
  door.os.line->purgeInput();
}

void purgeOutput(Door& door) {
  if (door.session.localMode) return;
  if (door.serial.uartActive) purgeRing(door.serial.tx);
  door.os.line->purgeOutput();
}

void readBlock(Door& door, size_t wanted, std::string& buffer) {
  buffer.clear();
  if (door.session.localMode || wanted == 0) return;
  // Bytes already taken from the line for the key reader come first.
  std::string& kept = door.serial.keyBuffer;
  // Takes the smaller of the two sizes: with 5 kept and 3 wanted, 3 move over and 2 stay for the
  // next reader.
  buffer = kept.substr(0, wanted);
  kept.erase(0, buffer.size());
  if (buffer.size() >= wanted) return;
  // The time limit runs from here and arriving bytes do not renew it, so a slow line can give a
  // short block.
  int32_t start = door.os.clock->ticks();
  while (true) {
    if (door.serial.uartActive) {
      serviceUart(door);
      Ring& rx = door.serial.rx;
      while (rx.count > 0 && buffer.size() < wanted) buffer += uartReadByte(door);
      if (buffer.size() < wanted) idle(door);
    } else {
      char scratch[4096];
      size_t want = wanted - buffer.size();
      size_t n = door.os.line->read(scratch, want < sizeof scratch ? want : sizeof scratch);
      if (n > 0)
        buffer.append(scratch, n);
      else
        idle(door);
    }
    // Tested after the read, so bytes that had already arrived are still collected once when the
    // carrier is gone.
    if (buffer.size() >= wanted || !carrierPresent(door) ||
        ticksPassed(start, door.os.clock->ticks(), readTicks))
      return;
  }
}

void hangUp(Door& door) {
  if (!door.session.localMode) {
    int32_t start = door.os.clock->ticks();
    door.os.line->setDtr(false);
    while (true) {
      idle(door);
      if (!carrierPresent(door)) break;
      int32_t now = door.os.clock->ticks();
      // Comparing both ways also ends the wait when the tick count restarts at midnight: from
      // 1573000 to 5 the second difference is 1572995.
      if (now - start > hangUpTicks || start - now > hangUpTicks) break;
    }
    idle(door);
    door.os.line->setDtr(true);
  }
  // Runs after the wait so that bytes arriving during the hang-up are dropped too; in local mode
  // both purges return at once.
  purgeInput(door);
  purgeOutput(door);
}

}  // namespace gabbler
