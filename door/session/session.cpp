// Placeholder until the session loop lands: the door shows its start-up and leaves.
#include "door/session/session.hpp"

#include "door/session/exit.hpp"

namespace gabbler {

void runSession(Door& door) { exitDoor(door); }

}  // namespace gabbler
