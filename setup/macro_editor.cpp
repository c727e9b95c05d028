// The macro editor of the setup: keys recorded from the keyboard, the set rule, the
// replacement; and the delete screen.
#include "setup/macro_editor.hpp"

#include <algorithm>

#include "common/macro_file.hpp"
#include "common/text.hpp"
#include "platform/console.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

constexpr int keyRow = 6;
constexpr int hexRow = 8;
constexpr int replaceRow = 10;
constexpr int lastKeyRow = 12;
constexpr int fieldColumn = 13;
constexpr size_t keyRoom = 30;          // a key longer than this takes no more keys
constexpr size_t replacementRoom = 60;  // the same for a replacement

const char* const hexDigits = "0123456789ABCDEF";

// The keys as the editor shows them: characters as themselves, a control character or an
// extended key as one block.
std::string shownKeys(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) {
      out += bullet;
      ++i;
    } else {
      out += c >= 32 ? char(c) : bullet;
    }
  }
  return out;
}

void drawRecorded(Setup& s, int row, const std::string& text, bool hex) {
  setColour(s, colour::white, colour::black);
  gotoPosition(s, row, fieldColumn);
  writeText(s, shownKeys(text) + "_     ");
  if (hex) {
    std::string digits;
    for (char c : text) {
      digits += hexDigits[static_cast<unsigned char>(c) >> 4];
      digits += hexDigits[static_cast<unsigned char>(c) & 15];
    }
    gotoPosition(s, hexRow, fieldColumn);
    writeText(s, digits + "_     ");
  }
  const std::vector<std::string> names = keyNames(text);
  gotoPosition(s, lastKeyRow, fieldColumn);
  writeText(s, names.empty() ? std::string(9, ' ') : names.back() + std::string(8, ' '));
}

// Keys until TAB. Backspace takes back one whole key; a key is taken while the text is
// shorter than `room` (so an extended key may make it one byte longer).
std::string recordKeys(Setup& s, int row, size_t room, bool upperCase, bool hex) {
  std::string text;
  drawRecorded(s, row, text, hex);
  while (true) {
    std::string key = waitKey(s);
    if (key == "\t") return text;
    if (key == "\b") {
      if (text.empty()) continue;
      text.pop_back();
      if (!text.empty() && text.back() == '\0') text.pop_back();
    } else if (text.size() < room) {
      if (upperCase && key.size() == 1) key = upper(key);
      text += key;
    } else {
      continue;
    }
    drawRecorded(s, row, text, hex);
  }
}

void drawEditorPage(Setup& s) {
  drawPageFrame(s);
  setColour(s, colour::white, colour::black);
  const std::pair<int, const char*> labels[] = {
      {keyRow, "MACRO   : _"}, {hexRow, "HEX     : _"}, {replaceRow, "REPLACE : "}, {lastKeyRow, "LAST KEY: "}};
  for (const auto& [row, label] : labels) {
    gotoPosition(s, row, 3);
    writeText(s, label);
  }
}

// Removing an entry moves the last one into its place.
void removeEntry(Setup& s, size_t index) {
  s.macros[index] = s.macros.back();
  s.macros.pop_back();
}

// One macro: its key, the set rule, its replacement.
void editOneMacro(Setup& s) {
  drawEditorPage(s);
  showStatusLine(s, "Enter the Macro, use TAB to finish and start entering the replacement");
  const std::string key = recordKeys(s, keyRow, keyRoom, true, true);
  if (key.empty()) return;
  const int result = checkNewMacroKey(s.macros, key);
  if (result < 0) {
    showStatusLine(s, result == newKey::partOfAnother ? partOfAnotherText : containsAnotherText);
    waitKey(s);
    return;
  }
  size_t entry = 0;
  if (result > 0) {
    entry = size_t(result - 1);
    showStatusLine(s, "You are redefining the replacement text for macro " + decimal(result) + ", TAB to finish");
  } else {
    if (s.macros.size() >= size_t(maxMacros)) {
      showStatusLine(s, "The macro file holds no more macro's, press any key");
      waitKey(s);
      return;
    }
    s.macros.push_back({key, ""});
    entry = s.macros.size() - 1;
    showStatusLine(s, "Enter text macro should be replaced with, use TAB to finish");
  }
  const std::string replacement = recordKeys(s, replaceRow, replacementRoom, false, false);
  if (replacement.empty() || replacement.back() == '~')
    removeEntry(s, entry);
  else
    s.macros[entry].replacement = replacement;
}

// The names of a text's keys on at most two lines: a name goes on the first line while
// that stays within 70 characters, otherwise on the second.
std::pair<std::string, std::string> nameLines(const std::string& text) {
  std::string first, second;
  for (const std::string& name : keyNames(text)) {
    if (first.size() + name.size() <= 70)
      first += name;
    else
      second += name;
  }
  return {first, second};
}

void showNames(Setup& s, int row, const std::string& text) {
  const auto [first, second] = nameLines(text);
  gotoPosition(s, row, 10);
  writeText(s, padRight(first, 70));
  gotoPosition(s, row + 1, 10);
  writeText(s, padRight(second, 70));
}

}  // namespace

void macroEditor(Setup& s) {
  while (true) {
    editOneMacro(s);
    showStatusLine(s, "Press TAB again to exit, ENTER to create/redefine another macro");
    std::string key;
    do key = waitKey(s);
    while (key != "\t" && key != "\r");
    if (key == "\t") break;
  }
  writeMacros(s);
}

void deleteScreen(Setup& s) {
  drawPageFrame(s);
  setColour(s, colour::white, colour::black);
  const std::pair<int, const char*> labels[] = {{10, "NR    : "}, {12, "MACRO : "}, {14, "REPL  : "}};
  for (const auto& [row, label] : labels) {
    gotoPosition(s, row, 2);
    writeText(s, label);
  }
  showStatusLine(s, "PAGE/CRSR UP/DOWN to move, ENTER to DELETE, Q to Quit and Save, ESC to Exit");
  int current = 1;
  while (!s.macros.empty()) {
    const Macro& m = s.macros[size_t(current - 1)];
    setColour(s, colour::white, colour::black);
    gotoPosition(s, 10, 10);
    writeText(s, decimal(current) + "   ");
    showNames(s, 12, m.key);
    showNames(s, 14, m.replacement);
    const std::string key = upper(waitKey(s));
    if (key == "\x1b") {
      // The deletions are dropped: the table is the file again.
      readMacros(s);
      sortMacroTable(s);
      return;
    }
    if (key == "Q") break;
    if (key == "\r") {
      removeEntry(s, size_t(current - 1));
      ++current;
    } else if (key == platform::extendedKey(platform::scan::pageUp)) {
      current -= 10;
    } else if (key == platform::extendedKey(platform::scan::pageDown)) {
      current += 10;
    } else if (key == platform::extendedKey(platform::scan::up)) {
      --current;
    } else if (key == platform::extendedKey(platform::scan::down)) {
      ++current;
    }
    current = std::clamp(current, 1, std::max(1, int(s.macros.size())));
  }
  writeMacros(s);
}

}  // namespace gabbler
