#include "setup/setup.hpp"

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "setup/exchange_files.hpp"
#include "setup/exit_summary.hpp"
#include "setup/main_menu.hpp"
#include "setup/pages/pages.hpp"
#include "setup/screen.hpp"
#include "setup/setup_state.hpp"
#include "setup/statistics_viewer.hpp"

namespace gabbler {

void endSetup(int status) { throw SetupExit{status}; }

SetupMode SetupCommandLine::mode() const {
  if (statistics) return SetupMode::statistics;
  if (summary) return SetupMode::summary;
  if (regenerate) return SetupMode::regenerate;
  return SetupMode::menu;
}

SetupCommandLine parseSetupCommandLine(const std::string& commandTail) {
  SetupCommandLine line;
  std::string rest = commandTail + " ";
  while (rest.find('/') != std::string::npos) {
    rest = trimLeft(rest);
    const size_t space = rest.find(' ');
    const std::string word = rest.substr(0, space);
    rest.erase(0, space);
    const std::string option = upper(word.substr(0, 2));
    if (option == "/N") line.shareCheck = false;
    if (option == "/R") line.regenerate = true;
    if (option == "/?") line.summary = true;
    if (option == "/S") {
      line.statistics = true;
      line.statisticsFile = word.substr(2);
    }
  }
  return line;
}

namespace {

void startUp(Setup& s, const std::string& commandTail) {
  static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                               "Thursday", "Friday", "Saturday"};
  for (size_t d = 0; d < 7; ++d) s.weekdayNames[d] = padRight(days[d], 9);
  s.random.seed(uint32_t(s.os.clock->ticks()));
  s.colourScreen = true;  // terminals without colours get reverse video from the console

  const std::string variable = s.os.environment->get("GABBLER").value_or("");
  if (variable.size() < 3) {
    printMessage(s, std::string(1, bullet) + " Environment variable GABBLER not defined");
    endSetup(1);
  }
  s.homeDir = endsWith(variable, "/") ? variable : variable + "/";
  // The idle step always gives its time away; there is no DESQview on Linux.
  printMessage(s, std::string(1, bullet) + " DOS Time-Slicing support detected and used");

  switch (readConfigurationForSetup(*s.os.files, s.homeDir, s.config)) {
    case SetupReadResult::ok:
      break;
    case SetupReadResult::newConfiguration:
      s.newConfiguration = true;
      s.regenerateExchangeFiles = true;
      break;
    case SetupReadResult::tooOld:
      printMessage(s, "! GABBLER.DAT Version is too old, delete and reconfigure");
      endSetup(1);
    case SetupReadResult::truncated:
      printMessage(s, "! GABBLER.DAT is incomplete, delete and reconfigure");
      endSetup(1);
    case SetupReadResult::unreadable:
      printMessage(s, "! Unable to read " + s.homeDir + "GABBLER.DAT");
      endSetup(1);
  }

  s.commandLine = parseSetupCommandLine(commandTail);
  s.mode = s.commandLine.mode();
}

void run(Setup& s, const std::string& commandTail) {
  startUp(s, commandTail);
  platform::Console& console = *s.os.console;
  if (s.newConfiguration && (s.commandLine.regenerate || s.commandLine.summary)) {
    printMessage(s, std::string(1, bullet) + " GABBLER.DAT not found.");
    printMessage(s, "");
    printMessage(s, std::string(1, bullet) + " First run GBSETUP without a parameter to generate this file.");
    printMessage(s, "");
    endSetup(1);
  }
  switch (s.mode) {
    case SetupMode::statistics:
      console.clear();
      statisticsViewer(s, s.commandLine.statisticsFile);
      return;
    case SetupMode::summary:
      console.clear();
      normaliseConfiguration(s.config);
      runExit(s);
      return;
    case SetupMode::regenerate:
      generateExchangeFiles(s);
      if (writeConfiguration(*s.os.files, s.homeDir, s.config) != 0) {
        printMessage(s, std::string(1, bullet) + " Unable to write " + s.homeDir + "GABBLER.DAT");
        endSetup(1);
      }
      return;
    case SetupMode::menu:
      break;
  }
  if (!s.os.interactive) {
    printMessage(s, "! The setup menus need a terminal. In scripts use GBSETUP /R to regenerate");
    printMessage(s, "! the .CHT files and GBSETUP /? to show the settings.");
    endSetup(1);
  }
  if (!s.newConfiguration) testExchangeFilesFree(s);
  console.clear();
  console.showCursor(false);
  if (s.config.bbsType == 0) {
    drawPageFrame(s);
    bbsPage(s);
  }
  runMainMenu(s);
  runExit(s);
}

}  // namespace

int runSetup(SetupPlatform& os, const std::string& commandTail) {
  Setup s;
  s.os = os;
  try {
    run(s, commandTail);
  } catch (const SetupExit& exit) {
    s.os.console->showCursor(true);
    return exit.status;
  }
  return 0;
}

}  // namespace gabbler
