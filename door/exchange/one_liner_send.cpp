// Placeholder until one-liners land: nothing is sent yet.
#include "door/exchange/one_liner_send.hpp"

namespace gabbler {

void sendOneLiner(Door&) {}

}  // namespace gabbler
