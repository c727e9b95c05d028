// Placeholder until the line subsystem lands: passes straight through to the Line seam.
#include "door/serial/line.hpp"

#include "platform/idle.hpp"
#include "platform/line.hpp"

namespace gabbler {

void openComm(Door&) {}
void closeComm(Door&) {}
bool carrierPresent(Door& door) { return door.session.localMode || door.os.line->carrier(); }
bool inputAvailable(Door& door) { return !door.session.localMode && door.os.line->available() > 0; }
std::string readChar(Door& door) {
  char c;
  if (door.session.localMode || door.os.line->read(&c, 1) != 1) return {};
  return std::string(1, c);
}
bool outputPending(Door& door) { return !door.session.localMode && !door.os.line->outputEmpty(); }
void purgeInput(Door& door) { door.os.line->purgeInput(); }
void purgeOutput(Door& door) { door.os.line->purgeOutput(); }
void sendString(Door& door, const std::string& text) {
  if (!door.session.localMode) door.os.line->write(text.data(), text.size());
}
void sendLine(Door& door, const std::string& text) { sendString(door, text + "\r\n"); }
void readBlock(Door&, size_t, std::string&) {}
void hangUp(Door&) {}
void idle(Door& door) { door.os.idle->wait(55); }

}  // namespace gabbler
