// Line-by-line reading of the text files other programs write (drop files, control
// files). Whatever a file holds, a reader gets bounded lines and bounded memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// Longest line handed to a visitor; the rest of a longer line is skipped.
constexpr size_t maxTextLine = 255;

// Opens `path` for shared reading and calls `visit` for each line (CR LF, a bare LF or a
// bare CR end a line; a ^Z ends the file) until it returns false, the file ends or a read
// fails. Gives 0 or the DOS error number of the open or the failed read.
int forEachTextLine(Door& door, const std::string& path,
                    const std::function<bool(const std::string&)>& visit);

// Replaces control characters (codes below 32) by blanks: texts from binary records and
// drop files go to the log, the local screen and other callers' terminals.
std::string printableText(std::string text);

}  // namespace gabbler
