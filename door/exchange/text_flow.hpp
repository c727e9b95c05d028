// The flow of typed text between the members of a chat.
//
// Each instance appends its caller's keystrokes to its own TextRecord in CHATSTXT.CHT a
// few at a time (the QuickType buffer); every other member's instance polls that record
// and feeds the new bytes into the writer's window. Text stream: characters; 13 line
// end; 8 backspace; 12 clear the window; 2 followed by n: take back n characters.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Right after entering: empties the own text record and the writer's state.
void resetOwnText(Door& door);
// Hands one keystroke (or, with an empty text, nothing) to the writer, which writes the
// QuickType buffer to the own text record when it is full or a write is asked for
// (flushNow: a line end, the idle step). A failed write keeps the buffer for the next
// pass and is logged once. A write that would shift the record waits (the text stays in
// the buffer) until the readers have had their time to read what the shift drops.
void writeTypedChar(Door& door, const std::string& text);
// True while so much typed text waits for the readers (a paste, a macro) that the input
// poll should read no more keys until some of it has gone out.
bool typedTextBacklogged(const Door& door);
// One text poll over the other members: their new text goes into their windows. Quiet
// members are read about every 36 ticks, active ones at every poll; the poll stops early
// when the caller's input waits (flow.inputWaits), and gives idle time when nothing came. True when it
// ended with the idle step.
bool pollText(Door& door);
// Forces out the caller's typed text not yet passed to the exchange files, when his chat
// shows more than one chatter. Called by every idle step.
void flushTypedText(Door& door);

}  // namespace gabbler
