// Placeholder until download selection lands: the limits from the caller data stay.
#include "door/download/limits.hpp"

namespace gabbler {

void readDownloadLimits(Door&) {}

}  // namespace gabbler
