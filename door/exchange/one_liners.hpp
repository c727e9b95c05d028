// Private one-liners between the members of a chat.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// Event 4 in the own NotifyRecord: the line from PRIVATE.CHT shown, the record emptied.
void receiveOneLiner(Door& door);
// Whether member m (window 1 to memberCount - 1) has taken the one-liner awaited from him.
void checkReceipt(Door& door, int member);

}  // namespace gabbler
