// Entering and leaving a chat: the exchange side of joining (channel, chat record,
// text files, the new chat's subject and privacy) and of leaving (record, departure
// event, notification record, channel).
#pragma once

#include "door/context.hpp"

namespace gabbler {

enum class EnterResult {
  entered,
  chatFull,     // the chat filled up meanwhile, or holds more than this instance can show
  lineTooHigh,  // the own line number cannot be stored in CHANNELS.CHT
};

// Enters currentChat, creating it when it is empty. Ends the door (through fatalError)
// when the exchange files are unusable; refuses without changing any file when the chat
// is full by the time the record is held exclusively or the line number is above 254.
EnterResult enterChat(Door& door);

// Leaves the current chat: own entry out of the record, the departure event (5, or the
// exitReason 13, 14, 15) to the others, own NotifyRecord 255, 0 under the chat lock, text
// files closed, channel freed. Does nothing when no channel is held.
void departChat(Door& door);

}  // namespace gabbler
