// GBP frames as they go out on the caller's line: start byte 3, type, 16-bit length,
// payload, and the 16-bit check value (the sum of type, length and payload bytes, modulo
// 256).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/context.hpp"

namespace gabbler {

constexpr unsigned char gbpFrameStart = 3;
constexpr size_t gbpMaxPayload = 0xffff;

// The frame's bytes. The type is sent as its low byte; a payload longer than 65535 bytes
// is cut to that length (no frame of the door comes near it).
std::string encodeFrame(int type, std::string_view payload);

// The check value of a frame: the sum of its type, length and payload bytes, modulo 256.
uint16_t frameCheckValue(std::string_view typeLengthPayload);

// Sends one frame to the caller's GBP program. Does nothing in local mode.
void sendFrame(Door& door, int type, std::string_view payload);

}  // namespace gabbler
