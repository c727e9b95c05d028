/*
 * Carries settings between the setup's record and a text file. Export writes a normalised copy and
 * then reads its own text back to warn of values an import would refuse. Import takes all or
 * nothing: the record is replaced only when the whole text is free of problems, then the exchange
 * files are made anew if needed, and GABBLER.DAT is written last. Failures end the setup with code
 * 1.
 */
#include "setup/settings_transfer.hpp"

#include "common/text.hpp"
#include "platform/files.hpp"
#include "setup/exchange_files.hpp"
#include "setup/own_files.hpp"
#include "setup/screen.hpp"
#include "setup/settings_text.hpp"

namespace gabbler {

namespace {

// The .CHT files depend on these; a change means making them anew, as the chats page does.
bool exchangeFilesChange(const Configuration& before, const Configuration& after) {
  // Normalised copies are compared, so a difference that normalising removes does not count as a
  // change.
  Configuration a = before;
  Configuration b = after;
  normaliseConfiguration(a);
  normaliseConfiguration(b);
  return a.exchangeDir != b.exchangeDir || a.chatCount != b.chatCount ||
         a.maxChatters != b.maxChatters || a.maxUsersPerChat != b.maxUsersPerChat;
}

void sayUnchanged(Setup& s, const std::string& file) {
  printMessage(s, "! Nothing imported from " + file + ", " + s.homeDir + "GABBLER.DAT is unchanged");
}

// importSettings goes straight on after its calls to this, so it must never return.
[[noreturn]] void refuse(Setup& s, const std::string& file) {
  sayUnchanged(s, file);
  endSetup(1);
}

}  // namespace

void exportSettings(Setup& s, const std::string& file) {
  using namespace platform;
  // Must come before the open below, which truncates the file.
  if (const std::string own = ownFileAt(s, file); !own.empty()) {
    printMessage(s, "! " + file + " is " + own + " itself, nothing exported");
    endSetup(1);
  }
  if (s.newConfiguration)
    printMessage(s, std::string(1, bullet) + " No GABBLER.DAT yet, the defaults are exported");
  // A copy, so that exporting leaves the setup's own record as it is.
  Configuration c = s.config;
  normaliseConfiguration(c);  // what GABBLER.DAT holds after the next write
  const std::string text = writeSettingsText(c);
  Handle h = noHandle;
  int err = s.os.files->open(file, Access::write, Share::denyWrite, createFile | truncateFile, h);
  if (err == 0) {
    err = s.os.files->write(h, 0, text.data(), text.size());
    // Closes after a failed write too; `err` keeps the result of the write.
    s.os.files->close(h);
  }
  if (err != 0) {
    printMessage(s, "! Unable to write " + file);
    endSetup(1);
  }
  printMessage(s, std::string(1, bullet) + " Settings of " + s.homeDir + "GABBLER.DAT written to " + file);
  // A GABBLER.DAT written by other means may hold values no page accepts: say so now,
  // not when the file is imported again.
  const SettingsImport check = readSettingsText(text, c, defaultConfiguration(s.homeDir));
  for (const SettingsProblem& p : check.problems)
    printMessage(s, "! " + file + (p.line > 0 ? ", line " + decimal(p.line) : "") + ": " + p.text +
                        " (--import refuses this until it is corrected)");
}

void importSettings(Setup& s, const std::string& file) {
  const int64_t size = s.os.files->fileSize(file);
  std::string text;
  // A file above the limit is not read at all; it passes this test and gets its own message below.
  if (size < 0 || !s.os.files->fileExists(file) ||
      (size <= maxSettingsFile && readWholeFile(*s.os.files, file, text) != 0)) {
    printMessage(s, "! Unable to read " + file);
    refuse(s, file);
  }
  if (size > maxSettingsFile) {
    printMessage(s, "! " + file + " is too large for a settings file (more than " +
                        decimal(maxSettingsFile) + " bytes)");
    refuse(s, file);
  }
  const SettingsImport result =
      readSettingsText(text, s.config, defaultConfiguration(s.homeDir));
  if (!result.problems.empty()) {
    for (const SettingsProblem& p : result.problems)
      printMessage(s, "! " + file + (p.line > 0 ? ", line " + decimal(p.line) : "") + ": " + p.text);
    refuse(s, file);
  }
  // Worked out before s.config is replaced, since afterwards there would be nothing left to
  // compare.
  const bool regenerate = s.newConfiguration || exchangeFilesChange(s.config, result.config);
  // generateExchangeFiles is handed only the setup, so the new settings must be in place before it
  // runs.
  s.config = result.config;
  // Generation ends the setup on failure (files in use, no room) before anything is written.
  if (regenerate) {
    try {
      generateExchangeFiles(s);
    } catch (const SetupExit&) {
      // The exit is only caught to add this message, then passed on so that the setup still ends.
      sayUnchanged(s, file);
      throw;
    }
  }
  if (writeConfiguration(*s.os.files, s.homeDir, s.config) != 0) {
    printMessage(s, std::string(1, bullet) + " Unable to write " + s.homeDir + "GABBLER.DAT");
    endSetup(1);
  }
  printMessage(s, std::string(1, bullet) + " Settings from " + file + " written to " + s.homeDir + "GABBLER.DAT");
}

}  // namespace gabbler
