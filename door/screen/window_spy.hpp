// The own window's rows in the spy log: rows that scroll away, are cleared or dropped.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Writes screen rows from..to to the spy log (nothing when spy logging is off). The log
// is opened for the batch when it is not open already, and then closed again.
void logWindowRows(Door& door, int from, int to);

// The last row of window w that holds what was written: its current row, or the one
// above when the current row is still empty; first text row - 1 when there is none.
int lastUsedRow(Door& door, int window);

// The rows still held in the own window, to the open spy log (the leaving of a chat
// opens the log, calls this, and closes it).
void writeWindowToSpyLog(Door& door);

}  // namespace gabbler
