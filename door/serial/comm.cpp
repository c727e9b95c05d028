// Opening and closing the line.
#include <optional>
#include <string>

#include "door/serial/line.hpp"
#include "door/serial/uart.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"

namespace gabbler {

namespace {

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

}  // namespace

void openComm(Door& door) {
  if (door.session.localMode || door.serial.fossilActive) return;
  std::optional<std::string> device = mappedDevice(door, door.session.commPort);
  // Without a device of its own the door uses the connection the BBS handed over, as a
  // FOSSIL would; none means a door started without a caller's line.
  if (!device && !door.serial.uartInstalled) {
    auto line =
        door.os.openConnectionLine(door.serial.connectionInput, door.serial.connectionOutput);
    if (line) {
      useConnection(door, std::move(line));
      return;
    }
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
