// Placeholder until the start-up subsystem lands: keeps the other subsystems linking.
#include "door/session/log.hpp"

#include "door/session/exit.hpp"
#include "platform/console.hpp"

namespace gabbler {

void writeLog(Door&, const std::string&) {}

void fatalError(Door& door, const std::string& text) {
  door.session.fatalStop = true;
  writeLog(door, text);
  exitDoor(door);
}

void showLocal(Door& door, const std::string& text) {
  if (!door.session.localView) printBulletLine(door, text);
}

void printBulletLine(Door& door, const std::string& text) {
  door.os.console->printLine(bulletPrefix + text);
}

}  // namespace gabbler
