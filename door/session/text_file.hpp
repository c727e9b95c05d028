// Line-by-line reading of the text files other programs write (drop files, control
// files, node messages), and the viewer that shows node messages and the help file.
// Whatever a file holds, a reader gets bounded lines and bounded memory.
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

// Shows `file` (a node message, CHATINFO.TXT) page by page, deleting a node message once
// shown; the chat screen is left meanwhile and redrawn afterwards. Gives the key that
// closed the last page ("" when none did): a message shown from the input poll hands it
// on as the poll's key, as it always has.
std::string showTextFile(Door& door, const std::string& file);
// One line of a node message as the caller reads it: the BBS's codes rewritten, control
// characters blank. Sets `endsSession` for a SuperBBS "/DOWN" line (which is not shown).
std::string viewerLine(const Door& door, const std::string& line, bool& endsSession);

}  // namespace gabbler
