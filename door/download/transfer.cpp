// Placeholder until the transfer engine lands.
#include "door/download/transfer.hpp"

namespace gabbler {

void pumpTransfer(Door&) {}

}  // namespace gabbler
