// Placeholder until the statistics land: the session is not counted yet.
#include "door/session/statistics.hpp"

namespace gabbler {

void updateStatistics(Door&) {}

}  // namespace gabbler
