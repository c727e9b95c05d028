// Placeholder until paging lands: nothing flashes the lights yet, so there is nothing to
// record or restore.
#include "door/paging/lights.hpp"

namespace gabbler {

void recordKeyboardLights(Door&) {}
void restoreKeyboardLights(Door&) {}
void flashLockLights(Door&) {}

}  // namespace gabbler
