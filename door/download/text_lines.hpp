// The BBS's text files as the downloads read them: a piece at a time, so that a file of any
// size costs no more memory than one line.
#pragma once

#include <functional>
#include <string>

#include "platform/files.hpp"

namespace gabbler {

// Longer lines are cut here; the rest of such a line is skipped.
constexpr size_t longestTextLine = 1024;

// Calls `each` with every line of `path` (CR LF or a bare LF; tabs become blanks) until it
// gives false or the file ends. A read error ends the file where it happened. Gives the DOS
// error of the open (0 when the file was read).
int readTextLines(platform::Files& files, const std::string& path, platform::Share share,
                  const std::function<bool(const std::string&)>& each);

}  // namespace gabbler
