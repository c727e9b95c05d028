#include "door/serial/uart.hpp"

#include <new>

#include "common/ticks.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "platform/clock.hpp"
#include "platform/environment.hpp"

namespace gabbler {

namespace {

constexpr int highestPort = 8;

// Contiguous free space from head, and contiguous held bytes from tail.
size_t freeRun(const Ring& r) {
  size_t size = r.buffer.size();
  size_t run = size - r.head;
  return run < size - r.count ? run : size - r.count;
}
size_t heldRun(const Ring& r) {
  size_t run = r.buffer.size() - r.tail;
  return run < r.count ? run : r.count;
}

void stored(Ring& r, size_t n) {
  r.head = (r.head + n) % r.buffer.size();
  r.count += n;
}

// Puts what fits of text (from `from` on) into the ring; gives how many bytes went in.
size_t fillRing(Ring& r, const std::string& text, size_t from) {
  size_t put = 0;
  while (from + put < text.size() && r.count < r.buffer.size()) {
    size_t n = freeRun(r);
    if (n > text.size() - from - put) n = text.size() - from - put;
    text.copy(r.buffer.data() + r.head, n, from + put);
    stored(r, n);
    put += n;
  }
  return put;
}
void taken(Ring& r, size_t n) {
  r.tail = (r.tail + n) % r.buffer.size();
  r.count -= n;
}

}  // namespace

std::optional<std::string> mappedDevice(Door& door, int port) {
  if (port < 1 || port > highestPort) return std::nullopt;
  auto path = door.os.environment->get("GABBLER_COM" + std::to_string(port));
  if (!path || path->empty()) return std::nullopt;
  return path;
}

void purgeRing(Ring& ring) {
  ring.head = 0;
  ring.tail = 0;
  ring.count = 0;
}

int installUart(Door& door, int port, size_t rxSize, size_t txSize) {
  SerialState& serial = door.serial;
  if (serial.uartInstalled) return uartResult::alreadyInstalled;
  auto path = mappedDevice(door, port);
  if (!path) return uartResult::invalidPort;
  try {
    serial.rx.buffer.assign(rxSize, 0);
    serial.tx.buffer.assign(txSize, 0);
  } catch (const std::bad_alloc&) {
    return uartResult::noMemory;
  }
  platform::DeviceError error;
  auto line = door.os.openSerialDevice(*path, error);
  if (!line)
    return error == platform::DeviceError::notADevice ? uartResult::invalidPort
                                                      : uartResult::noAccess;
  serial.ownedLine = std::move(line);
  serial.lineBeforeOpen = door.os.line;
  door.os.line = serial.ownedLine.get();
  purgeRing(serial.tx);
  purgeRing(serial.rx);
  serial.uartInstalled = true;
  return uartResult::installed;
}

void removeUart(Door& door) {
  if (!door.serial.uartInstalled) return;
  // The last text sent (the goodbye) may still wait in the ring, which on DOS the UART
  // had sent by now; it gets the send limits to leave before the device is given back.
  int32_t start = door.os.clock->ticks();
  serviceUart(door);
  while (door.serial.tx.count > 0 && carrierPresent(door) &&
         !ticksPassed(start, door.os.clock->ticks(), 180))
    idle(door);
  door.serial.uartInstalled = false;
  door.os.line->release();
}

void serviceUart(Door& door) {
  SerialState& serial = door.serial;
  if (!serial.uartInstalled) return;
  platform::Line& line = *door.os.line;
  Ring& rx = serial.rx;
  while (rx.count < rx.buffer.size()) {
    size_t n = line.read(rx.buffer.data() + rx.head, freeRun(rx));
    if (n == 0) break;
    stored(rx, n);
  }
  Ring& tx = serial.tx;
  while (tx.count > 0) {
    size_t n = line.write(tx.buffer.data() + tx.tail, heldRun(tx));
    if (n == 0) break;
    taken(tx, n);
  }
}

void uartSend(Door& door, const std::string& text) {
  // DOS waited without limit for room in the ring, which a UART always made. A kernel
  // whose other side stopped reading never does, so the wait has the FOSSIL's limits.
  Ring& tx = door.serial.tx;
  size_t sent = 0;
  int32_t start = door.os.clock->ticks();
  for (bool first = true; !text.empty(); first = false) {
    if (!first) {
      door.serial.sendWaiting = true;
      idle(door);
      door.serial.sendWaiting = false;
    }
    sent += fillRing(tx, text, sent);
    serviceUart(door);
    if (sent >= text.size() || !carrierPresent(door) ||
        ticksPassed(start, door.os.clock->ticks(), 180))
      break;
  }
}

size_t uartOffer(Door& door, const std::string& bytes) {
  const size_t put = fillRing(door.serial.tx, bytes, 0);
  serviceUart(door);
  return put;
}

std::string uartReadByte(Door& door) {
  Ring& rx = door.serial.rx;
  if (!door.serial.uartInstalled || rx.count == 0) return {};
  char c = rx.buffer[rx.tail];
  taken(rx, 1);
  return std::string(1, c);
}

}  // namespace gabbler
