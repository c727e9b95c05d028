// Chat events: two-byte notifications (code, sender channel) written into the other
// members' NotifyRecords under the chat lock, and the poll of the own record.
#pragma once

#include <cstdint>

#include "door/context.hpp"

namespace gabbler {

// Event codes.
namespace event {
constexpr uint8_t arrived = 1;
constexpr uint8_t subjectChanged = 2;
constexpr uint8_t privateToggled = 3;
constexpr uint8_t oneLiner = 4;
constexpr uint8_t left = 5;
constexpr uint8_t forcedOut = 6;
constexpr uint8_t pagingSysop = 7;
constexpr uint8_t asciiArrived = 9;
constexpr uint8_t shelled = 10;
constexpr uint8_t backFromShell = 11;
constexpr uint8_t sysopArrived = 12;
constexpr uint8_t leftInactive = 13;
constexpr uint8_t leftOutOfTime = 14;
constexpr uint8_t leftHungUp = 15;
constexpr uint8_t spyOn = 16;
constexpr uint8_t chatClosed = 17;
}  // namespace event

// Writes the event to every other member of the current chat whose record is empty,
// passing over members who left or do not respond; a member whose earlier event still
// waits is tried again after a pause, at most twelve times ("Another Chatter is not
// responding"), then misses the event. A broadcast started while one runs returns.
void broadcastEvent(Door& door, uint8_t code);

// One poll of the own NotifyRecord (at most every 22 ticks): takes a waiting event,
// empties the record (except a one-liner, which its reader empties) and reacts.
void pollEvents(Door& door);


}  // namespace gabbler
