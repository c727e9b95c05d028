// The input field editor of the setup's pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/setup_state.hpp"

namespace gabbler {

// Character classes: the typed key, upper-cased, must be in the class's set; it is
// stored as typed. Every class accepts the space.
enum class CharClass { letters = 1, text = 2, digits = 3 };

bool acceptedByClass(CharClass charClass, uint8_t key);

// Prints `prompt` at the current position and lets the sysop edit `value` in a field of
// `maxLength` characters (cut so that the field ends by column 79), with a "^" under the
// cursor on the row below. Enter ends; with `escapeEnds`, ESC empties the value, sets
// escapePressed and ends (the exchange-directory field). The value comes back without
// leading and trailing blanks; output continues on column 1 of the row after the caret.
void editField(Setup& s, std::string_view prompt, std::string& value, int maxLength,
               CharClass charClass, bool escapeEnds = false);

// The numeric value of an answer: leading blanks skipped, an optional "-", then digits up
// to the first character that is neither a digit nor a blank (blanks between digits are
// skipped); no digits give 0. Saturates far beyond any field's range.
int64_t fieldNumber(std::string_view text);

}  // namespace gabbler
