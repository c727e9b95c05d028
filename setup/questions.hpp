// One question of an option page: a few help lines, then a prompt at a fixed row whose
// answer is asked again until it passes the page's rule.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "setup/field_editor.hpp"
#include "setup/setup_state.hpp"

namespace gabbler {

using HelpLines = std::initializer_list<std::string_view>;

// Help lines from the current row, column 1, cyan on black ("" skips a row). When the
// help would reach the prompt's row (an earlier prompt sits there), a new screen is
// started first.
void showHelp(Setup& s, HelpLines help, int promptRow);

enum class Empty { refused, meansZero };

struct NumberRule {
  int64_t lowest;
  int64_t highest;
  Empty empty;
};

// A numeric question; the field shows `value`. A wrong answer stays in the field and the
// question is asked again.
int64_t askNumber(Setup& s, HelpLines help, int row, std::string_view prompt, int length,
                  int64_t value, NumberRule rule);

enum class Slash { none, appended };

struct TextRule {
  size_t shortest = 0;  // 0: may be empty
  Slash slash = Slash::none;
  CharClass charClass = CharClass::text;
};

// A text question; the answer comes back trimmed, with "/" appended when the rule says so
// and the answer is not empty.
std::string askText(Setup& s, HelpLines help, int row, std::string_view prompt, int length,
                    const std::string& value, TextRule rule);

// The text a numeric field shows: the number without leading blanks.
std::string fieldText(int64_t value);

}  // namespace gabbler
