// The page tune on the caller's machine: one GBP tone frame per tone.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

constexpr int toneFrameType = 22;

// The tone frame's payload: frequency and length in ticks, 16-bit little-endian each.
std::string toneFramePayload(int hertz, int ticks);

// Sends one tone to the caller's GBP program.
void sendToneFrame(Door& door, int hertz, int ticks);

}  // namespace gabbler
