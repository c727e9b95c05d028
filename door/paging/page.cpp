// Placeholder until paging lands: a page does nothing yet.
#include "door/paging/page.hpp"

namespace gabbler {

void pageSysop(Door&) {}

}  // namespace gabbler
