// The door's side of the line: the only code that talks to the caller's connection, and
// the idle step every waiting loop calls.
#pragma once

#include <cstddef>
#include <string>

#include "door/context.hpp"

namespace gabbler {

void openComm(Door& door);   // chooses the mode; fatal messages on failure
void closeComm(Door& door);
bool carrierPresent(Door& door);
bool inputAvailable(Door& door);
std::string readChar(Door& door);  // one character, or "" when none
bool outputPending(Door& door);
void purgeInput(Door& door);
void purgeOutput(Door& door);
void sendString(Door& door, const std::string& text);
void sendLine(Door& door, const std::string& text);  // text + CR LF
// Appends up to `wanted` bytes to `buffer`; stops early on carrier loss or after 180 ticks.
void readBlock(Door& door, size_t wanted, std::string& buffer);
void hangUp(Door& door);
// One idle step: flush typed text, time the tune, give the time slice away (never more
// than one tick).
void idle(Door& door);

}  // namespace gabbler
