// NotifyRecords in NOTIFY.CHT (open while in a chat): two bytes per channel, the event
// code (0 empty, 255 owner not in a chat) and the sender's channel.
#pragma once

#include <cstdint>

#include "door/context.hpp"

namespace gabbler {

struct NotifyRecord {
  uint8_t code = 0;
  uint8_t sender = 0;
};

// Reads the record of `channel`. False on a read error. A record beyond the end of the
// file, or of a channel outside 1..maxChatters, reads as 255, 0: nobody there, so no
// sender ever writes outside a record.
bool readNotify(Door& door, int channel, NotifyRecord& record);
// Reads only the code byte (what a sender checks under the chat lock).
bool readNotifyCode(Door& door, int channel, uint8_t& code);
// Writes both bytes of the record of `channel`; false on error or an invalid channel.
bool writeNotify(Door& door, int channel, NotifyRecord record);
// Writes the code byte of the own record.
bool writeOwnNotifyCode(Door& door, uint8_t code);

}  // namespace gabbler
