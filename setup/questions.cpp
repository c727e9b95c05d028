/*
 * Puts the questions of the option pages: showHelp prints the explanation, then askNumber or
 * askText runs the field editor at a fixed row until the answer fits the rule. The page gets only
 * a valid answer back and stores it itself.
 */
#include "setup/questions.hpp"

#include "common/text.hpp"
#include "setup/screen.hpp"

namespace gabbler {

void showHelp(Setup& s, HelpLines help, int promptRow) {
  if (help.size() == 0) return;
  // Four lines from row 5 fill rows 5 to 8 and still fit above a prompt on row 9; a fifth would
  // start a new screen.
  if (s.screen.row + int(help.size()) > promptRow) drawPageFrame(s);
  setColour(s, colour::cyan, colour::black);
  for (std::string_view line : help) writeLine(s, line);
  setColour(s, colour::white, colour::black);
}

int64_t askNumber(Setup& s, HelpLines help, int row, std::string_view prompt, int length,
                  int64_t value, NumberRule rule) {
  showHelp(s, help, row);
  std::string text = fieldText(value);
  while (true) {
    gotoPosition(s, row, 1);
    editField(s, prompt, text, length, CharClass::digits);
    if (text.empty() && rule.empty == Empty::refused) continue;
    const int64_t answer = fieldNumber(text);
    // The stored value is checked like a typed one: a 0 shown where the lowest is 1 has to be
    // changed first.
    if (answer >= rule.lowest && answer <= rule.highest) return answer;
  }
}

std::string askText(Setup& s, HelpLines help, int row, std::string_view prompt, int length,
                    const std::string& value, TextRule rule) {
  showHelp(s, help, row);
  std::string text = value;
  while (true) {
    gotoPosition(s, row, 1);
    editField(s, prompt, text, length, rule.charClass);
    if (text.size() >= rule.shortest) break;
  }
  return rule.slash == Slash::appended ? withSlash(text) : text;
}


std::string fieldText(int64_t value) { return decimal(value); }

}  // namespace gabbler
