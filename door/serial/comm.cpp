// Opening and closing the line.
#include <optional>
#include <string>

#include "common/ticks.hpp"
#include "door/serial/line.hpp"
#include "door/serial/uart.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"
#include "platform/telnet_line.hpp"

namespace gabbler {

namespace {

constexpr int32_t windowSizeTicks = 18;  // about a second

void useConnection(Door& door, std::unique_ptr<platform::Line> line) {
  SerialState& serial = door.serial;
  const SessionState& s = door.session;
  serial.ownedLine = std::move(line);
  serial.lineBeforeOpen = door.os.line;
  door.os.line = serial.ownedLine.get();
  serial.fossilActive = true;
  printBulletLine(door, "Fossil detected and used for serial communications");
  if (!s.sendXon && !s.receiveXon && !s.ctsRts) return;  // hardware handshake stays as found
  std::string list;
  if (s.sendXon) list += "  Send XON  ";
  if (s.receiveXon) list += "  Receive XON  ";
  if (s.ctsRts) list += "  CTS/RTS  ";
  door.os.line->setFlowControl(s.sendXon, s.receiveXon, s.ctsRts);
  printBulletLine(door, "Forced Fossil to use :" + list);
}

// The window size the caller's telnet client reports, waited for briefly at the start (a
// client answers within a round trip); it gives the screen lines when they make sense.
void takeWindowSize(Door& door) {
  const int32_t start = door.os.clock->ticks();
  while (door.os.line->awaitingWindowSize() && carrierPresent(door) &&
         !ticksPassed(start, door.os.clock->ticks(), windowSizeTicks))
    idle(door);
  int columns = 0, rows = 0;
  if (!door.os.line->windowSize(columns, rows)) return;
  if (rows >= 12 && rows <= 200) door.session.userScreenLines = rows;
  printBulletLine(door, "Telnet window " + std::to_string(columns) + "x" + std::to_string(rows));
}

// The socket a Linux BBS handed over by number, or the port it opened for the door. A
// handle that is no socket means the connection is on standard input and output (some
// packages write DOOR32.SYS so for a door they run on a terminal); the caller then speaks
// telnet only with the TELNET word.
bool openSocket(Door& door) {
  SerialState& serial = door.serial;
  if (serial.connectPort <= 0 && serial.socketHandle < 0) return false;
  std::string error;
  auto line = door.os.openSocketLine(serial.socketHandle, serial.connectPort, error);
  if (!line) {
    if (serial.connectPort > 0) fatalError(door, error);
    printBulletLine(door, error + ", using standard input and output");
    return false;
  }
  serial.telnet = !serial.telnetOff;
  if (serial.telnet) line = std::make_unique<platform::TelnetLine>(std::move(line));
  useConnection(door, std::move(line));
  printBulletLine(door, serial.telnet ? "Telnet socket" : "Socket without telnet");
  if (serial.telnet) takeWindowSize(door);
  return true;
}

}  // namespace

void openComm(Door& door) {
  if (door.session.localMode || door.serial.fossilActive) return;
  SerialState& serial = door.serial;
  if (openSocket(door)) return;
  std::optional<std::string> device = mappedDevice(door, door.session.commPort);
  // Without a device of its own the door uses the connection the BBS handed over, as a
  // FOSSIL would; none means a door started without a caller's line.
  if (!device && !serial.uartInstalled) {
    auto line = door.os.openConnectionLine(serial.connectionInput, serial.connectionOutput);
    if (line) {
      if (serial.telnet) line = std::make_unique<platform::TelnetLine>(std::move(line));
      useConnection(door, std::move(line));
      if (serial.telnet) takeWindowSize(door);
      return;
    }
    // A telnet caller's door with neither its socket nor a connection on standard input
    // and output has no caller at all.
    if (serial.socketHandle >= 0 || serial.door32CommType == 2)
      fatalError(door, "Socket handle " + std::to_string(serial.socketHandle) +
                           " is not an open socket and standard input and output are no connection");
  }
  printBulletLine(door, "Fossil not detected, using internal serial routines");
  // Ports 5 to 8 work when mapped to a device; unmapped, only the standard four are known.
  if (door.session.commPort > 4 && !device)
    fatalError(door, "Internal serials can use only standard COM1-4");
  idle(door);
  int result = installUart(door, door.session.commPort, uartRingSize, uartRingSize);
  idle(door);
  if (result == uartResult::installed) {
    door.serial.uartActive = true;
    return;
  }
  fatalError(door, uartFailureText(door, result));
}

std::string uartFailureText(const Door& door, int result) {
  switch (result) {
    case uartResult::alreadyInstalled: return "Comport Handler already installed";
    case uartResult::invalidPort:
      return "Invalid Comport (COM" + door.session.commPortText + ") specified";
    case uartResult::noMemory: return "Not enough memory for serial buffers";
    default: return "Unable to access COM" + std::to_string(door.session.commPort);
  }
}

void closeComm(Door& door) {
  SerialState& serial = door.serial;
  if (serial.fossilActive) {
    if (door.session.leaveFossilHot) {
      printBulletLine(door, "Fossil left Hot");
    } else {
      door.os.line->release();
      printBulletLine(door, "Fossil released");
    }
  } else if (serial.uartActive) {
    removeUart(door);
  }
  if (serial.ownedLine) {
    door.os.line = serial.lineBeforeOpen;
    serial.ownedLine.reset();
  }
  serial.fossilActive = false;
  serial.uartActive = false;
}

}  // namespace gabbler
