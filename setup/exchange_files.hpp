// The exchange files as the setup creates them: sizes, initial contents, the test that no
// door is using them, and their generation in exchangeDir.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/configuration.hpp"
#include "setup/setup_state.hpp"

namespace gabbler {

struct ExchangeFileSize {
  int files = 6;
  int64_t bytes = 0;
};

// Number and total size of the exchange files for a configuration (after the
// normalisation every write applies).
ExchangeFileSize exchangeFileSize(const Configuration& c);

struct ExchangeFileImage {
  std::string name;
  std::string bytes;
};

// The six files with their initial contents, in the order they are created.
std::vector<ExchangeFileImage> exchangeFileImages(const Configuration& c);

// BBS lines of the doors in a chat now (holding a channel's liveness lock), sorted.
std::vector<int> linesInChat(Setup& s);

// Ends the setup (status 1) when a door is in a chat (naming its line) or holds the
// exchange files open.
void testExchangeFilesFree(Setup& s);

// The in-use test, the free-space test and the creation of the six files; ends the setup
// (status 1) on any failure, before the configuration is written.
void generateExchangeFiles(Setup& s);

}  // namespace gabbler
