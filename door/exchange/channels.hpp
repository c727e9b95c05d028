// CHANNELS.CHT: one byte per channel, 0 when free, else the holder's line number (255
// for line 0). An instance claims the first free channel when it enters a chat.
#pragma once

#include <cstdint>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// The text a caller on a line the channel table cannot store (above 254) gets instead
// of a chat.
inline const std::string lineTooHighText =
    "Your BBS line number is above 254, Gabbler cannot chat on it. Please inform the sysop.";

// True when the own line number fits a CHANNELS.CHT byte (0 to 254).
bool lineNumberCanChat(const Door& door);
// The byte stored for a line number: itself, 255 for line 0.
uint8_t channelByteForLine(int lineNumber);

// Claims the first free channel under an exclusive open and sets ownChannel. Ends the
// door when none is free ("Too many users or invalid CHT files") or when CHANNELS.CHT
// ends before a free one. Gives the channel.
int claimChannel(Door& door);
// Frees the channel: one shared write, no retries; a failure leaves it marked.
void releaseChannel(Door& door, int channel);

}  // namespace gabbler
