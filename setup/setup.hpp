// GBSETUP: the sysop's setup program.
#pragma once

#include <string>
#include <vector>

namespace gabbler {

namespace platform {
class Clock;
class Files;
class Console;
class Environment;
class Idle;
}  // namespace platform

struct SetupPlatform {
  platform::Clock* clock = nullptr;
  platform::Files* files = nullptr;
  platform::Console* console = nullptr;
  platform::Environment* environment = nullptr;
  platform::Idle* idle = nullptr;  // waiting for keys
  bool interactive = false;        // the console has a keyboard and a screen: menus can run
};

enum class SetupMode { menu, regenerate, summary, statistics, exportText, importText, usage };

struct SetupCommandLine {
  bool shareCheck = true;    // "/N" switches the sharing check of the summary off
  bool regenerate = false;   // "/R"
  bool summary = false;      // "/?"
  bool statistics = false;   // "/S" + export file name
  std::string statisticsFile;
  std::string exportFile;    // "--export FILE"
  std::string importFile;    // "--import FILE"
  bool usage = false;        // "--help", or a switch that is not understood
  std::string usageError;    // what was not understood ("" for "--help")
  SetupMode mode() const;    // which of them wins
};

// Options in any case; the "/S" file name keeps its case (Linux paths are case-sensitive).
SetupCommandLine parseSetupCommandLine(const std::string& commandTail);

// The program's arguments: "--export FILE", "--import FILE" (also "--export=FILE"),
// "--help"; everything else is the DOS-style command line above.
SetupCommandLine parseSetupArguments(const std::vector<std::string>& arguments);

// Runs the setup with its command line; gives the process exit status (0 normal end, 1 for
// every end by failure).
int runSetup(SetupPlatform& os, const std::string& commandTail);
int runSetup(SetupPlatform& os, const SetupCommandLine& commandLine);

}  // namespace gabbler
