// Placeholder until paging lands: no tune ever plays.
#include "door/paging/tune.hpp"

namespace gabbler {

bool tuneKeepsPlaying(Door&) { return false; }
void playTuneStep(Door&) {}

}  // namespace gabbler
