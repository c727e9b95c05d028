// Placeholder until the text flow lands: there is no typed text to flush yet.
#include "door/exchange/text_flow.hpp"

namespace gabbler {

void flushTypedText(Door&) {}

}  // namespace gabbler
