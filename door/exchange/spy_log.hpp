// The spy log CHAT_x.TXT of the current chat (spyFileName), shared by every member's
// instance. It is opened in compatibility mode, which keeps all other instances out, so
// two instances never append at the same time; it is held only for one batch of lines.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Opens the log for appending when spy logging is on, it is not open yet and fewer
// than six opens have failed: up to twelve attempts about half a second apart.
void openSpyLog(Door& door);
// Appends the own line number, "] ", the text and CR LF while the log is open.
void writeSpyLine(Door& door, const std::string& text);
void closeSpyLog(Door& door);

}  // namespace gabbler
