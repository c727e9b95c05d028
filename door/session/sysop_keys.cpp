// Placeholder until the sysop console's keys land: extended keys do nothing yet.
#include "door/session/sysop_keys.hpp"

namespace gabbler {

void sysopKey(Door&, const std::string&) {}

}  // namespace gabbler
