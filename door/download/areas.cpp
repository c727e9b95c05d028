/*
 * Splits one line of the area list into words at blanks and fills a DownloadArea from them by
 * position.
 */
#include "door/download/areas.hpp"

#include <algorithm>
#include <vector>

#include "common/text.hpp"
#include "door/session/numbers.hpp"

namespace gabbler {

DownloadArea parseAreaLine(const std::string& line, bool checkFileFlags) {
  std::vector<std::string> w;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    w.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After the last word this is npos, which ends the loop.
    at = end;
  }
  // Counts from 1; a missing word reads as empty, so a line may stop early.
  const auto word = [&](size_t n) { return n <= w.size() ? w[n - 1] : std::string(); };
  DownloadArea a;
  a.areaPath = word(1);
  if (!a.areaPath.empty() && a.areaPath.back() != '/') a.areaPath += '/';
  a.areaLevel = number32(word(2));
  // Blanks separate words, so a name writes them as underscores: Door_Games becomes DOOR GAMES.
  a.areaName = replaceAll(upper(word(3)), "_", " ");
  const std::string list = word(4);
  if (!list.empty() && upper(list) != "ALL")
    a.listFile = list.find('/') == std::string::npos ? a.areaPath + list : list;
  a.noDailyLimit = upper(word(5)) == "NO-DLL";
  a.noFileRatio = upper(word(6)) == "NO-FLR";
  a.noKbRatio = upper(word(7)) == "NO-KBR";
  if (checkFileFlags)
    for (size_t set = 0; set < 4; ++set) a.areaFlags[set] = upper(word(8 + set));
  return a;
}

}  // namespace gabbler
