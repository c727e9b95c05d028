#include "setup/own_files.hpp"

#include "common/macro_file.hpp"
#include "common/statistics_file.hpp"
#include "common/text.hpp"
#include "platform/files.hpp"
#include "setup/exchange_files.hpp"

namespace gabbler {

std::string ownFileAt(Setup& s, const std::string& path) {
  // Only an existing file can be one of ours; a new name is always safe to write.
  const std::string target = s.os.files->canonicalPath(path);
  if (target.empty()) return {};
  std::vector<std::string> own = {s.homeDir + "GABBLER.DAT", s.homeDir + macroFileName,
                                  statisticsPath(s.config, s.homeDir)};
  Configuration c = s.config;
  normaliseConfiguration(c);
  for (const ExchangeFileImage& image : exchangeFileImages(c)) own.push_back(withSlash(c.exchangeDir) + image.name);
  for (const std::string& file : own)
    if (s.os.files->canonicalPath(file) == target) return file;
  return {};
}

}  // namespace gabbler
