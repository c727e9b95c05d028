// The files of a transfer: announcing the next one of the list, ending one, the local
// copy's date.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Takes the next file of GBDOWNLD.<line>, opens it and sends its header (local mode:
// creates the copy in the target directory).
void announceNextFile(Door& door);

// Gives the finished local copy the source's date and time.
void setSourceStamp(Door& door);

}  // namespace gabbler
