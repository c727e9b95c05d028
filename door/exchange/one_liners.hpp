// Private one-liners between the members of a chat: the receiving side and the sender's
// receipt.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Event 4 in the own NotifyRecord: the line from PRIVATE.CHT read first, then the record
// emptied, then the line shown in the sender's window.
void receiveOneLiner(Door& door);
// Whether member m (window 1 to memberCount - 1) has taken the one-liner awaited from him.
void checkReceipt(Door& door, int member);
// Shows a received one-liner: across the first row of window `senderWindow` (the own
// window for the sysop or an unknown sender), on the status line and locally.
void showOneLiner(Door& door, int senderWindow, const std::string& senderName,
                  const std::string& text);

}  // namespace gabbler
