// Placeholder until the start-up subsystem lands.
#include "door/session/exit.hpp"

namespace gabbler {

void exitDoor(Door& door) { throw DoorExit{door.session.fatalStop ? 99 : 0}; }

}  // namespace gabbler
