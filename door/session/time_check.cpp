// Placeholder until the time limits land.
#include "door/session/time_check.hpp"

namespace gabbler {

void checkTimeAndSemaphores(Door&) {}

}  // namespace gabbler
