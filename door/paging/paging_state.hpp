// Paging the sysop: tune, lights.
#pragma once

#include <cstdint>

namespace gabbler {

struct PagingState {
  int16_t pagesStatistic = 0;  // pages of this call, for the statistics
};

}  // namespace gabbler
