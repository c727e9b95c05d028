#include "door/session/startup.hpp"

#include "platform/console.hpp"

namespace gabbler {

void startDoor(Door& door, const std::string&) {
  door.os.console->printLine("Gabbler start-up is not built yet");
  throw DoorExit{99};
}

}  // namespace gabbler
