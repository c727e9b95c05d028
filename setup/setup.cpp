/*
 * Turns a command line into a mode and runs it. The parsers fill a SetupCommandLine, mode() ranks
 * its switches, and run() fills the shared Setup object, reads the configuration and hands over to
 * the statistics viewer, the summary, the generator, a text transfer or the menus. The program
 * directory and the mode have to be known before GABBLER.DAT is read, because the path needs the
 * first and the choice of reader the second. A failure at any depth is thrown by endSetup as a
 * SetupExit, which runSetup catches and returns as the exit status.
 */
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
#include "setup/settings_transfer.hpp"
#include "setup/setup_state.hpp"
#include "setup/statistics_viewer.hpp"

namespace gabbler {

// Throwing unwinds the callers, so their destructors still run. A catch-all between here and
// runSetup would swallow the end of the setup.
void endSetup(int status) { throw SetupExit{status}; }

// Switches may be given together, so the order of these tests is their rank: "/R /S" shows the
// statistics and "/R /?" the summary.
SetupMode SetupCommandLine::mode() const {
  if (usage) return SetupMode::usage;
  if (!exportFile.empty()) return SetupMode::exportText;
  if (!importFile.empty()) return SetupMode::importText;
  if (statistics) return SetupMode::statistics;
  if (summary) return SetupMode::summary;
  if (regenerate) return SetupMode::regenerate;
  return SetupMode::menu;
}

// Takes one blank-separated word at a time while a '/' is left, and compares its first two
// characters. For "/n /Sout.txt" the first word clears shareCheck and the second sets statistics
// with "out.txt". A word that matches no option is dropped without a message.
SetupCommandLine parseSetupCommandLine(const std::string& commandTail) {
  SetupCommandLine line;
  std::string rest = commandTail + " ";
  while (rest.find('/') != std::string::npos) {
    // The blank that ended the previous word is still in front. Left there, the next word would be
    // empty, erase would remove nothing and the loop would not end.
    rest = trimLeft(rest);
    const size_t space = rest.find(' ');
    const std::string word = rest.substr(0, space);
    rest.erase(0, space);
    const std::string option = upper(word.substr(0, 2));
    if (option == "/N") line.shareCheck = false;
    if (option == "/R") line.regenerate = true;
    if (option == "/?") line.summary = true;
    // A bare "/S" leaves the file name empty; the viewer's export reports that and ends with
    // status 1.
    if (option == "/S") {
      line.statistics = true;
      line.statisticsFile = word.substr(2);
    }
  }
  return line;
}

// Takes the "--" options out and joins the other arguments with blanks for the DOS-style parser.
// When an option is repeated, its last value counts, and of several errors the last one found is
// shown.
SetupCommandLine parseSetupArguments(const std::vector<std::string>& arguments) {
  std::string tail;
  std::string exportFile, importFile;
  bool usage = false;
  std::string usageError;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--help" || a == "-h") {
      usage = true;
    } else if (a == "--export" || a == "--import" || startsWith(a, "--export=") ||
               startsWith(a, "--import=")) {
      // Without '=' the position is npos and substr gives the whole argument, so both spellings
      // yield the same option name. "--export=a=b" is split at the first '=' and names the file
      // "a=b".
      const size_t equals = a.find('=');
      const std::string option = a.substr(0, equals);
      std::string file;
      if (equals != std::string::npos) file = a.substr(equals + 1);
      else if (i + 1 < arguments.size()) file = arguments[++i];
      // An empty name leaves exportFile or importFile empty, which mode() cannot tell from an
      // option not given. The error text is what turns such a run into usage.
      if (file.empty()) usageError = option + " needs a file name";
      (option == "--export" ? exportFile : importFile) = file;
    } else if (startsWith(a, "--")) {
      usageError = "unknown option " + a;
    } else {
      if (!tail.empty()) tail += ' ';
      tail += a;
    }
  }
  // This parser returns a fresh record, so the results of the "--" options are added after it.
  SetupCommandLine line = parseSetupCommandLine(tail);
  line.exportFile = exportFile;
  line.importFile = importFile;
  if (!exportFile.empty() && !importFile.empty()) usageError = "--export and --import cannot be combined";
  line.usage = usage || !usageError.empty();
  line.usageError = usageError;
  return line;
}

namespace {

// What "--help" shows, and a command line that is not understood.
void printUsage(Setup& s) {
  if (!s.commandLine.usageError.empty()) printMessage(s, "! " + s.commandLine.usageError);
  static const char* lines[] = {
      "Usage: gbsetup [/N] [/R | /? | /S<file>]",
      "       gbsetup --export FILE | --import FILE",
      "The environment variable GABBLER names the program directory (GABBLER.DAT).",
      "  (nothing)      the setup menus (needs a terminal)",
      "  /R             generate the .CHT files and write GABBLER.DAT again",
      "  /?             show the summary of the settings",
      "  /S<file>       statistics viewer; <file> is its export file",
      "  /N             no file-sharing check in the summary",
      "  --export FILE  write every setting to FILE as commented \"name = value\" lines",
      "  --import FILE  check FILE and write its settings to GABBLER.DAT; on any problem",
      "                 nothing is written (names left out keep their values)",
      "  --help         this text",
  };
  for (const char* line : lines) printMessage(s, line);
}

// The text modes read GABBLER.DAT without leaving an empty one behind, so that a
// refused import or an export of the defaults changes nothing on disk.
SetupReadResult readForTextMode(Setup& s) {
  if (s.os.files->fileExists(s.homeDir + "GABBLER.DAT"))
    return readConfigurationForSetup(*s.os.files, s.homeDir, s.config);
  // The defaults live in memory only. Giving newConfiguration, as the ordinary reader does for a
  // missing file, lets startUp set the same flags for both.
  s.config = defaultConfiguration(s.homeDir);
  return SetupReadResult::newConfiguration;
}

// Returns with a configuration that was read or with the defaults marked as new; the three failing
// read results below end the setup.
void startUp(Setup& s, const SetupCommandLine& commandLine) {
  static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                               "Thursday", "Friday", "Saturday"};
  for (size_t d = 0; d < 7; ++d) s.weekdayNames[d] = padRight(days[d], 9);
  s.random.seed(uint32_t(s.os.clock->ticks()));
  s.colourScreen = true;  // terminals without colours get reverse video from the console

  const std::string variable = s.os.environment->get("GABBLER").value_or("");
  // An unset variable counts as "" and fails the same length test: "/g" is refused, "/g/" passes.
  if (variable.size() < 3) {
    printMessage(s, std::string(1, bullet) + " Environment variable GABBLER not defined");
    endSetup(1);
  }
  // homeDir ends in '/' from here on, so file names are appended to it directly.
  s.homeDir = endsWith(variable, "/") ? variable : variable + "/";
  // The idle step always gives its time away; there is no DESQview on Linux.
  printMessage(s, std::string(1, bullet) + " DOS Time-Slicing support detected and used");

  s.commandLine = commandLine;
  s.mode = s.commandLine.mode();
  const bool textMode = s.mode == SetupMode::exportText || s.mode == SetupMode::importText;
  switch (textMode ? readForTextMode(s) : readConfigurationForSetup(*s.os.files, s.homeDir, s.config)) {
    case SetupReadResult::ok:
      break;
    case SetupReadResult::newConfiguration:
      s.newConfiguration = true;
      s.regenerateExchangeFiles = true;
      break;
    case SetupReadResult::tooOld:
      printMessage(s, "! GABBLER.DAT Version is too old, delete and reconfigure");
      // endSetup does not return, so this case needs no break to stay out of the next one.
      endSetup(1);
    case SetupReadResult::truncated:
      printMessage(s, "! GABBLER.DAT is incomplete, delete and reconfigure");
      endSetup(1);
    case SetupReadResult::unreadable:
      printMessage(s, "! Unable to read " + s.homeDir + "GABBLER.DAT");
      endSetup(1);
  }
}

void run(Setup& s, const SetupCommandLine& commandLine) {
  // Usage comes before startUp, so the help appears even when GABBLER is not set or GABBLER.DAT
  // cannot be read.
  if (commandLine.mode() == SetupMode::usage) {
    s.commandLine = commandLine;
    printUsage(s);
    endSetup(commandLine.usageError.empty() ? 0 : 1);
  }
  startUp(s, commandLine);
  platform::Console& console = *s.os.console;
  // This looks at the switches and not at the mode, so "/S" combined with "/R" also ends here when
  // there is no configuration.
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
      // The .CHT files come first: should generating them end the setup, GABBLER.DAT has not been
      // rewritten.
      generateExchangeFiles(s);
      if (writeConfiguration(*s.os.files, s.homeDir, s.config) != 0) {
        printMessage(s, std::string(1, bullet) + " Unable to write " + s.homeDir + "GABBLER.DAT");
        endSetup(1);
      }
      return;
    case SetupMode::exportText:
      exportSettings(s, s.commandLine.exportFile);
      return;
    case SetupMode::importText:
      importSettings(s, s.commandLine.importFile);
      return;
    // Usage has already ended the run above; naming it here keeps the switch complete. Only the
    // menu mode goes on below.
    case SetupMode::usage:
    case SetupMode::menu:
      break;
  }
  // Tested this late because the modes that returned above may run in a script without a terminal.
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

// Knows the '/' switches only; a tail of "--export x" sets nothing here and leads to the menus.
int runSetup(SetupPlatform& os, const std::string& commandTail) {
  return runSetup(os, parseSetupCommandLine(commandTail));
}

// The platform record is copied, but its pointers still belong to the caller and must stay valid
// for the whole call. Exceptions other than SetupExit pass through to the caller.
int runSetup(SetupPlatform& os, const SetupCommandLine& commandLine) {
  Setup s;
  s.os = os;
  try {
    run(s, commandLine);
  } catch (const SetupExit& exit) {
    s.os.console->showCursor(true);
    return exit.status;
  }
  return 0;
}

}  // namespace gabbler
