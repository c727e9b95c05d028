// Placeholder until the text flow lands.
#include "door/exchange/text_flow.hpp"

#include "door/serial/line.hpp"

namespace gabbler {

void resetOwnText(Door&) {}
void writeTypedChar(Door&, const std::string&) {}
void pollText(Door& door) { idle(door); }
void flushTypedText(Door&) {}

}  // namespace gabbler
