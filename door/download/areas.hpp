// The download areas of GBFILES.CTL: one directory of the BBS per line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace gabbler {

struct DownloadArea {
  std::string areaPath;   // directory of the files, ends in "/"; empty: the line names none
  int32_t areaLevel = 0;  // lowest security level that may use the area
  std::string areaName;   // shown to the caller
  std::string listFile;   // empty: every file of the directory; else the file list's path
  bool noDailyLimit = false;
  bool noFileRatio = false;
  bool noKbRatio = false;
  std::array<std::string, 4> areaFlags{};  // sets A to D, "X" = flag required
};

// One line of GBFILES.CTL. Words are separated by blanks; the path and the list file keep
// their case (Linux paths are case-sensitive), the other words count in capitals. The flag
// words are read only with `checkFileFlags`.
DownloadArea parseAreaLine(const std::string& line, bool checkFileFlags);

}  // namespace gabbler
