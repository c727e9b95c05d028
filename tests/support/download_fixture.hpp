// A remote caller with download areas on real files: GBFILES.CTL in the program directory,
// areas below it, the list file in TEMP/; GBP connected, 38400 bps, an hour left, level 100
// (sysop level 1000), no limits until a test sets some.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler::test {

struct DownloadFixture : ExchangeFixture {
  DownloadFixture() {
    std::filesystem::create_directories(dir / "TEMP");
    std::filesystem::create_directories(dir / "BBS");
    door.config.tempDir = dir / "TEMP/";
    door.config.filesControlPath = dir / "GBFILES.CTL";
    door.config.tagFileDir = dir / "BBS/";
    door.config.sysopLevel = 1000;
    door.config.bbsType = 1;
    door.session.bbsEnvDir = dir / "BBS/";
    door.session.fullName = "John Smith";
    door.session.securityLevel = 100;
    door.session.commSpeed = 38400;
    door.session.timeLeft = 3600;
    door.session.dailyKbLimit = -1;
    door.session.userFlags = {"--------", "--------", "--------", "--------"};
    door.settings.downloadAllowed = true;
    door.settings.useKbRatio = door.settings.useFileRatio = false;
    door.transfer.gbpConnected = true;
  }
  // GBFILES.CTL; "{D}" stands for the program directory.
  void areas(const std::string& lines) const {
    dir.write("GBFILES.CTL", replaceAll(lines, "{D}", dir.path()));
  }
  // A file of `size` bytes below the program directory (directories made as needed).
  void file(const std::string& name, size_t size) const {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
  }
  std::string listFile() const { return dir.read("TEMP/GBDOWNLD.3"); }
  // The names of the list file (the first of every five lines).
  std::vector<std::string> selected() const {
    std::vector<std::string> names;
    const std::string list = listFile();
    size_t at = 0;
    for (int n = 0; at < list.size(); ++n) {
      const size_t end = list.find("\r\n", at);
      if (end == std::string::npos) break;
      if (n % 5 == 0) names.push_back(list.substr(at, end - at));
      at = end + 2;
    }
    return names;
  }
  // How often the caller was told `text`.
  int said(const std::string& text) const {
    int n = 0;
    for (size_t at = recording.sent.find(text); at != std::string::npos;
         at = recording.sent.find(text, at + 1))
      ++n;
    return n;
  }
};

}  // namespace gabbler::test
