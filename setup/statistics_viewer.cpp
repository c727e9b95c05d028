#include "setup/statistics_viewer.hpp"

#include "setup/screen.hpp"

namespace gabbler {

// Placeholder until the statistics viewer is built: a notice in the menu, a line for "/S".
void statisticsViewer(Setup& s, const std::string& exportFile) {
  const char* notice = "The statistics viewer is not available yet";
  if (s.mode == SetupMode::statistics || !exportFile.empty())
    printMessage(s, std::string(1, bullet) + " " + notice);
  else
    s.menuNotice = notice;
}

}  // namespace gabbler
