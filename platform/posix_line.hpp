// The POSIX lines: the connection the BBS handed over on standard input and output
// (FOSSIL mode) and a serial device of our own (internal mode).
#pragma once

#include <memory>
#include <string>

#include "platform/line.hpp"

namespace gabbler::platform {

// The connection on `input` and `output`: one socket or terminal on both, or a pipe pair.
// Null when either descriptor is not a socket, pipe or terminal (a plain file, /dev/null,
// closed). A terminal is switched to raw 8-bit mode with its speed and hardware flow
// control as found. Both descriptors stay non-blocking until the line is destroyed, which
// gives back their flags (the BBS shares them).
//
// Carrier is the peer not having hung up: no POLLHUP or POLLERR, no end of file, no EIO or
// EPIPE. setDtr(false) shuts the connection down (a socket is shut down, a terminal gets
// DTR dropped) and from then on the line reports no carrier.
std::unique_ptr<Line> openConnectionLine(int input, int output);

// A socket connection the door was handed by number (`handle` >= 0), or one it opens to
// 127.0.0.1:`port` (port > 0, preferred). Null with `error` set when the handle is not an
// open socket or the connection cannot be made. The line shuts the socket down on
// setDtr(false); a socket the door opened is closed with the line.
std::unique_ptr<Line> openSocketLine(int handle, int port, std::string& error);

enum class DeviceError { none, notADevice, noAccess };

// A serial device by path (the GABBLER_COM<n> port). Opened non-blocking, switched to raw
// mode without touching its speed, word length or hardware flow control, modem lines
// ignored by the kernel (CLOCAL): carrier is read from DCD, and a pseudo terminal, which
// has no modem lines, has carrier while its other side is open. DTR and RTS are raised.
// release() (and destruction) give back the terminal settings; DTR stays as it is.
std::unique_ptr<Line> openSerialDevice(const std::string& path, DeviceError& error);

}  // namespace gabbler::platform
