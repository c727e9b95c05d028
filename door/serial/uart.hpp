// The internal driver: our own serial device with a receive and a transmit ring.
//
// On DOS an interrupt handler moved bytes between the UART and the rings. Here the kernel
// buffers the device and serviceUart moves bytes between the kernel and the rings; every
// line operation and every idle step calls it. A full receive ring leaves further bytes
// in the kernel instead of dropping them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "door/context.hpp"

namespace gabbler {

constexpr size_t uartRingSize = 1024;

// Install results, as openComm reads them.
namespace uartResult {
constexpr int installed = 0;
constexpr int alreadyInstalled = 1;
constexpr int invalidPort = 2;   // no device for the port, or not a serial device
constexpr int noMemory = 3;
constexpr int noAccess = 4;      // the device exists but cannot be opened
}  // namespace uartResult

// The device GABBLER_COM<port> names (port 1 to 8), if the sysop mapped one.
std::optional<std::string> mappedDevice(Door& door, int port);

// The fatal message of a failed install.
std::string uartFailureText(const Door& door, int result);

// Opens the device that GABBLER_COM<port> names (port 1 to 8) and sets up the rings.
int installUart(Door& door, int port, size_t rxSize, size_t txSize);
// Lets the transmit ring empty (at most 180 ticks, while the carrier lasts), then gives the
// device's settings back; DTR stays as it is. The rings stay allocated.
void removeUart(Door& door);

// Moves what the kernel has into the receive ring (while it has room) and what the
// transmit ring holds into the kernel (while it takes it).
void serviceUart(Door& door);

// Puts the text into the transmit ring, waiting (idle steps) while it is full; gives up
// on the rest when the carrier goes or after 180 ticks.
void uartSend(Door& door, const std::string& text);
// Puts what fits of the bytes into the transmit ring without waiting; gives how many.
size_t uartOffer(Door& door, const std::string& bytes);
// One byte from the receive ring, or "" when it is empty.
std::string uartReadByte(Door& door);

void purgeRing(Ring& ring);

}  // namespace gabbler
