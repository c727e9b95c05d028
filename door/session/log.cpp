// Placeholder until the start-up subsystem lands: keeps the other subsystems linking.
#include "door/session/log.hpp"

#include "door/session/exit.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

namespace gabbler {

// Only the line itself, appended to logFileName, so that tests can read what was logged.
void writeLog(Door& door, const std::string& text) {
  using namespace platform;
  Handle h = noHandle;
  if (door.os.files->open(door.session.logFileName, Access::write, Share::denyNone,
                          createFile | appendOnly, h) != dosError::none)
    return;
  const std::string line = (door.session.fatalStop ? "! " : "> ") + text + "\r\n";
  door.os.files->write(h, 0, line.data(), line.size());
  door.os.files->close(h);
}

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
