// The page tune on the local speaker.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Times a playing page tune: once it has played longer than tuneMaxSeconds it is stopped.
// Gives true while a tune keeps playing; the idle step then returns at once, because the
// tune's own steps pace the waiting loop.
bool tuneKeepsPlaying(Door& door);
// One step of a playing page tune (the input poll calls it when no key came); nothing
// when no tune plays.
void playTuneStep(Door& door);

}  // namespace gabbler
