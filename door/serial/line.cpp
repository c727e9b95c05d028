// Placeholder until the line subsystem lands: local mode only.
#include "door/serial/line.hpp"

#include "platform/idle.hpp"

namespace gabbler {

void openComm(Door&) {}
void closeComm(Door&) {}
bool carrierPresent(Door&) { return true; }
bool inputAvailable(Door&) { return false; }
std::string readChar(Door&) { return {}; }
bool outputPending(Door&) { return false; }
void purgeInput(Door&) {}
void purgeOutput(Door&) {}
void sendString(Door&, const std::string&) {}
void sendLine(Door&, const std::string&) {}
void readBlock(Door&, size_t, std::string&) {}
void hangUp(Door&) {}
void idle(Door& door) { door.os.idle->wait(55); }

}  // namespace gabbler
