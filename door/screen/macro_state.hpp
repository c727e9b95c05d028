// Loaded macros and the expansion in progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gabbler {

struct MacroState {
  int macroCount = 0;                  // macros loaded; 0 = none
  std::vector<std::string> macroKeys;  // in the file's ascending byte order
  std::vector<std::string> macroTexts; // the replacements
  std::string collected;  // keys typed since the last expansion that may still begin a macro
  bool playing = false;   // a replacement is being played through the input poll
  std::string playText;   // the take-back backspaces (if any), then the replacement
  size_t playPosition = 0;  // bytes of playText played so far
  size_t takeBack = 0;      // leading backspaces of playText (they are not capitalised)
  bool capitalNext = false; // the next played character goes in upper case
  int32_t macrosUsed = 0;   // expansions in this call, for the statistics
};

}  // namespace gabbler
