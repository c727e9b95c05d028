// The door's side of the line: the only code that talks to the caller's connection.
// Output to the caller goes through output.hpp; typed keys come through caller_input.hpp.
//
// Three modes, chosen once by openComm: local (port or speed 0: nothing is sent, carrier
// is always there), FOSSIL (the connection the BBS handed over on standard input and
// output) and internal (the serial device GABBLER_COM<port> names, with 1024-byte rings).
#pragma once

#include <cstddef>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// Chooses the mode and opens the line, printing its bullet lines; ends the door through
// fatalError when the line cannot be opened.
void openComm(Door& door);
// "Fossil released" (terminal settings as found) or "Fossil left Hot" (FHOT); the internal
// device gets its settings back. Safe to call when nothing is open.
void closeComm(Door& door);

// 1 while the caller is connected. Local mode: 1. After SIGHUP or SIGTERM: 0 in any mode.
bool carrierPresent(Door& door);
bool inputAvailable(Door& door);
// One raw byte, or "" when none waits; never waits. Keys are read with readCallerKey.
std::string readChar(Door& door);
// Takes what has arrived (at most until `upTo` bytes are kept) into SerialState::keyBuffer,
// where readChar and readBlock find it first: the key reader looks at whole sequences.
void bufferArrivedInput(Door& door, size_t upTo);
bool outputPending(Door& door);    // output still waits to leave (paces transfer frames)
void purgeInput(Door& door);
void purgeOutput(Door& door);
// Sets `buffer` to what arrives, up to `wanted` bytes; stops early on carrier loss, after
// 180 ticks or at midnight. Local mode: empty at once.
void readBlock(Door& door, size_t wanted, std::string& buffer);
// Drops DTR until the carrier goes (at most about 4 seconds), raises it again and purges.
void hangUp(Door& door);

}  // namespace gabbler
