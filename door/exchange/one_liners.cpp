// Placeholder until the one-liners land.
#include "door/exchange/one_liners.hpp"

namespace gabbler {

void receiveOneLiner(Door&) {}
void checkReceipt(Door&, int) {}

}  // namespace gabbler
