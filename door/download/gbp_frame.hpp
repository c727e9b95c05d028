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

// Frame types the door sends that have a meaning of their own (a file header and the
// data blocks have none).
namespace gbpType {
constexpr int resendDamaged = -1;   // sendFrame: the last frame again, after a damage report
constexpr int resendTimedOut = -2;  // sendFrame: the last frame again, after a time-out
constexpr int endOfFile = 10;
constexpr int sessionAccepted = 11;
constexpr int endConfirmed = 13;
constexpr int cancelled = 15;
constexpr int endSession = 16;
constexpr int frameDamaged = 17;
constexpr int versionRefused = 21;
constexpr int tone = 22;
constexpr int macroByte = 23;
constexpr int windowEnd = 71;
constexpr int firstBlock = 72;      // 72 + k: block k of the window
}  // namespace gbpType

// True for the frames that wait for the caller's answer (and are resent when it does not
// come); the others are sent once and forgotten.
bool frameWaitsForAnswer(int type);

// Sends one frame to the caller's GBP program. Does nothing in local mode. A frame that
// waits for an answer becomes the last frame (awaitingAnswer on); the types −1 and −2
// send the last frame again with the "Bad CRC" or "TimeOut" message.
void sendFrame(Door& door, int type, std::string_view payload);

// Notes a frame that was sent another way (the engine's blocks) as the last frame.
void rememberFrame(Door& door, int type, std::string_view payload);

}  // namespace gabbler
