// Placeholder until the message base writer lands: nothing is saved yet.
#include "door/msgbase/save_message.hpp"

namespace gabbler {

void saveWindowAsMessage(Door&) {}

}  // namespace gabbler
