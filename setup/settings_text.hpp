// GABBLER.DAT as a readable text of `name = value` lines and back, so that a sysop can
// keep the setup in version control or script it. Pure functions: no files here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/configuration.hpp"

namespace gabbler {

// The settings text of a configuration: a header that explains the format, then every
// setting in file order, each with a comment line above it. Pure ASCII, LF line ends.
std::string writeSettingsText(const Configuration& c);

// A text value in double quotes: printable ASCII stands for itself except `"` (written
// \") and `\` (written \\); every other byte is \xNN with two upper-case hex digits.
std::string quoteSettingText(std::string_view bytes);

// Reads a quoted text from the start of `text`: the bytes it stands for go to `bytes`,
// `used` tells how many characters the quoted text took. Gives "" or what is wrong.
std::string unquoteSettingText(std::string_view text, std::string& bytes, size_t& used);

// What is wrong, and where: `line` 0 is the file as a whole.
struct SettingsProblem {
  int line = 0;
  std::string text;
};

struct SettingsImport {
  Configuration config;                   // `current` with every given value put in
  std::vector<SettingsProblem> problems;  // empty: the import may be written
};

// Reads a settings text over `current` (the configuration GABBLER.DAT holds, or the
// defaults when there is none): names left out keep their current value. Every value is
// checked as the option pages check an answer, except that the value of `defaults` is
// always taken (a new setup holds a few values no page would accept, such as bbsType 0).
SettingsImport readSettingsText(std::string_view text, const Configuration& current,
                                const Configuration& defaults);

// The longest line a settings text may have; a longer one is refused, never read on.
constexpr size_t maxSettingsLine = 1000;
// More problems than this: the rest of the text is not looked at.
constexpr size_t maxSettingsProblems = 20;

}  // namespace gabbler
