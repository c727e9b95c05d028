// Placeholder until the event reactions land: events are taken and emptied, nothing
// more happens yet.
#include "door/exchange/events.hpp"

namespace gabbler {

void reactToEvent(Door&, uint8_t, uint8_t) {}

}  // namespace gabbler
