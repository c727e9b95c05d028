// Paging the sysop: tune, lights, the page waiting and who may page.
#pragma once

#include <cstdint>
#include <string>

namespace gabbler {

struct PagingState {
  int16_t pagesStatistic = 0;  // pages of this call, for the statistics
  bool userPaged = false;      // a page waits for the sysop
  std::string pageReason;      // the reason given for a "/Z" page
  bool page24Hours = false;    // GB24PAGE.CTL: this caller pages at any hour
  bool noPaging = false;       // GBNOPAGE.CTL: this caller may not page
};

}  // namespace gabbler
