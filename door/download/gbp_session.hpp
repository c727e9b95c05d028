// The caller's GBP program: incoming frames, cancelling a download, ending the session.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// The input poll read byte 3 from the line: reads the rest of the frame and acts on it,
// then lets the engine take its next step.
void receiveFrame(Door& door);
// ESC C, and the leave paths: stops a running download (nothing when none runs).
void cancelDownload(Door& door);
// On leaving the door: ends a connected GBP session properly (does nothing without one).
void endGbpSession(Door& door);

}  // namespace gabbler
