// The log writer, the fatal stop and the local console lines every subsystem uses.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Character 254 and a blank: the prefix of the door's local screen lines.
inline const std::string bulletPrefix = std::string("\xFE") + " ";

// Appends one line to the log file (FrontDoor or RA-Expanded style); while the local view
// is off the text is also printed locally.
void writeLog(Door& door, const std::string& text);

// Logs the text as a fatal error ("! "), shows it, and leaves through exitDoor with
// errorlevel 99.
[[noreturn]] void fatalError(Door& door, const std::string& text);

// A line on the local screen while it shows the console (local view off): "! " while a
// fatal stop runs, the bullet prefix otherwise.
void showLocal(Door& door, const std::string& text);

// Prints the bullet prefix, the text and a line end on the local console, whatever the view.
void printBulletLine(Door& door, const std::string& text);
// The same without the bullet prefix (lines that start with "! " or "> " of their own).
void printPlainLine(Door& door, const std::string& text);

}  // namespace gabbler
