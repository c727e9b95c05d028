// The setup's run: the machine seams, the configuration being edited and the screen state.
// Setup functions are plain functions taking `Setup&`.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/configuration.hpp"
#include "common/macro_file.hpp"
#include "setup/setup.hpp"

namespace gabbler {

// Where the setup writes and in which colours (PC colour numbers).
struct SetupScreen {
  int row = 1;
  int column = 1;
  uint8_t foreground = 15;
  uint8_t background = 0;
  bool frameDrawn = false;   // the page frame's first use is done
  std::string statusText;    // what the status line shows
};

struct Setup {
  SetupPlatform os;
  Configuration config;
  bool newConfiguration = false;
  bool regenerateExchangeFiles = false;
  SetupCommandLine commandLine;
  SetupMode mode = SetupMode::menu;
  bool colourScreen = true;
  bool escapePressed = false;
  int menuSelection = 1;
  std::string homeDir;
  std::array<std::string, 7> weekdayNames;  // padded to nine characters
  std::mt19937 random;
  std::string menuNotice;  // one-line notice the main menu shows once instead of the help
  SetupScreen screen;
  std::vector<Macro> macros;  // the macro table, read on the first visit to the macro menu
  bool macrosRead = false;
};

// Thrown to end the setup at any point; runSetup turns it into the exit status.
struct SetupExit {
  int status;
};

// Ends the setup (0 normal, 1 failure).
[[noreturn]] void endSetup(int status);

constexpr char bullet = char(254);

}  // namespace gabbler
