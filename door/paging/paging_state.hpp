// Paging the sysop: tune, lights.
#pragma once

namespace gabbler {

struct PagingState {};

}  // namespace gabbler
