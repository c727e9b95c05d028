// DOOR32.SYS, the drop file of today's BBS packages: eleven lines, the connection first.
// A pure parser over the file's bytes, so that it can be tested by tables and fuzzed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gabbler {

struct Door32Sys {
  int commType = 0;          // 0 local, 1 serial, 2 telnet (a socket)
  int64_t handle = 0;        // the serial or socket handle the door inherited; -1 = none
  int64_t speed = 0;         // bits per second
  std::string bbsName;
  int64_t userNumber = 0;
  std::string realName;
  std::string alias;
  int64_t securityLevel = 0;
  int64_t minutesLeft = 0;
  int emulation = 0;         // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 the most the terminal has
  int node = 0;
};

// Longest line and file taken; anything longer is a broken file, not a caller.
constexpr size_t door32MaxLine = 1024;
constexpr size_t door32MaxFile = 64 * 1024;

// Reads the eleven lines of a DOOR32.SYS (CR LF or LF; lines after the eleventh are
// ignored). Every number must be a whole decimal number within its range. On failure
// gives nothing and `error` says which line is wrong and why.
std::optional<Door32Sys> parseDoor32Sys(std::string_view bytes, std::string& error);

}  // namespace gabbler
