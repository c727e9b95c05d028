// The caller's kind of terminal: what the door sends him for colours, cursor moves and
// screen clears.
#pragma once

namespace gabbler {

// The numbers are those of the command line's "/G" and of the drop files.
enum class TerminalMode : int {
  ascii = 0,
  ansi = 1,
  avatar = 2,
  localConsole = 99,  // no caller: the sysop at the local console
};

}  // namespace gabbler
