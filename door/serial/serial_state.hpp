// The line's mode: FOSSIL-style connection, internal device or local.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/line.hpp"

namespace gabbler {

// A ring of the internal driver. The buffer's size is the ring's size; indices wrap to 0.
struct Ring {
  std::vector<char> buffer;
  size_t head = 0;   // next write
  size_t tail = 0;   // next read
  size_t count = 0;  // bytes held
};

struct SerialState {
  bool fossilActive = false;  // the connection the BBS handed over
  bool uartActive = false;    // our own serial device (GABBLER_COM<n>)
  bool uartInstalled = false;
  Ring rx, tx;                // internal mode only: 1024 bytes each

  // The line object openComm made; door.os.line points at it while the line is open and
  // back at `lineBeforeOpen` after closeComm.
  std::unique_ptr<platform::Line> ownedLine;
  platform::Line* lineBeforeOpen = nullptr;

  // Where the BBS's connection is (standard input and output; tests point these at a
  // pseudo terminal or a socket).
  int connectionInput = 0;
  int connectionOutput = 1;
  // A socket the BBS handed over by number (DOOR32.SYS line 2, " SOCKET=<n>"), -1 = none;
  // DOOR32.SYS says which kind of connection it is (-1 = no DOOR32.SYS).
  int socketHandle = -1;
  int door32CommType = -1;
  int connectPort = 0;         // " CONNECT=<port>": the door connects to 127.0.0.1:<port>
  bool telnetOff = false;      // " NOTELNET": the socket carries a clean stream
  bool telnet = false;         // the line speaks telnet
  bool utf8 = false;           // the caller's terminal shows UTF-8, not code page 437
  std::string keyBuffer;       // bytes read from the line, not yet taken as keys

  bool sendWaiting = false;  // sendString waits for room: the idle step also wakes for it
  // The part of a transfer block the line has not taken yet; it leaves before any other
  // byte.
  std::string blockRest;
  // A line whose output queue cannot be seen: the bytes written are assumed to leave at
  // the line's speed (line_pace.hpp).
  int64_t paceBacklog = 0;     // bytes still ahead of the line at paceStampMs
  int64_t paceStampMs = -1;    // milliseconds of the day
  uint64_t bytesWritten = 0;   // all bytes the line took in this call
};

}  // namespace gabbler
