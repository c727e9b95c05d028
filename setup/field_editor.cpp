/*
 * Runs a one-line input field on the setup's console and turns typed answers into numbers.
 * editField prints the prompt, fixes the field's place and width, then loops: waitKey delivers a
 * key, the key changes the value or the cursor, and drawField repaints both. acceptedByClass
 * decides which typed characters may enter the value. fieldNumber takes no part in the loop; it
 * parses finished text. The prompt must be written before the field is placed, because the field
 * starts at the screen column the prompt leaves behind.
 */
#include "setup/field_editor.hpp"

#include "common/text.hpp"
#include "platform/console.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

// Only capitals are listed because acceptedByClass folds the key first; a set is searched for
// membership, so repeated blanks change nothing.
constexpr std::string_view lettersSet = "   ABCDEFGHIJKLMNOPQRSTUVWXYZ-._";
constexpr std::string_view digitsSet = "   0123456789.-";
constexpr std::string_view textExtras = "/\\#+_:;%',*()[]!?&\"";

struct FieldView {
  int row;
  int column;  // first column of the field
  int maxLength;
  uint8_t fieldAttr;
  uint8_t caretAttr;
};

// `caretAt` carries the caret's column from one call to the next so that the old "^" can be wiped;
// 0 means none is drawn yet. With the field at column 20 and cursor 3 the caret goes to column 23.
void drawField(Setup& s, const FieldView& f, const std::string& value, int cursor, int& caretAt) {
  platform::Console& console = *s.os.console;
  console.write(f.row, f.column, padRight(value, size_t(f.maxLength)), f.fieldAttr);
  if (caretAt > 0) console.write(f.row + 1, caretAt, " ", f.caretAttr);
  caretAt = f.column + cursor;
  console.write(f.row + 1, caretAt, "^", f.caretAttr);
}

}  // namespace

bool acceptedByClass(CharClass charClass, uint8_t key) {
  if (key < 32 || key > 126) return false;
  char k = char(key);
  if (k >= 'a' && k <= 'z') k = char(k - 'a' + 'A');
  switch (charClass) {
    case CharClass::letters:
      return lettersSet.find(k) != std::string_view::npos;
    case CharClass::digits:
      return digitsSet.find(k) != std::string_view::npos;
    case CharClass::text:
      return lettersSet.find(k) != std::string_view::npos ||
             digitsSet.find(k) != std::string_view::npos ||
             textExtras.find(k) != std::string_view::npos;
  }
  return false;
}

void editField(Setup& s, std::string_view prompt, std::string& value, int maxLength,
               CharClass charClass, bool escapeEnds) {
  platform::Console& console = *s.os.console;
  // Keys typed before the question was shown were meant for something else.
  for (int i = 0; i < 20; ++i)
    if (console.readKey().empty()) break;

  const int promptLength = int(prompt.size());
  // Example: column 60, a prompt of 15 and a maxLength of 10 would end in column 84, so the field
  // shrinks to 80 - 60 - 15 = 5 and fills columns 75 to 79.
  if (s.screen.column + promptLength + maxLength - 1 > 79)
    maxLength = 80 - s.screen.column - promptLength;
  if (maxLength < 1) maxLength = 1;
  // An existing value that is too long loses its tail here, even if the sysop then only presses
  // Enter.
  if (int(value.size()) > maxLength) value.resize(size_t(maxLength));

  const int row = s.screen.row;
  writeText(s, prompt);
  const FieldView view{row, s.screen.column, maxLength,
                       attribute(colour::white, s.colourScreen ? colour::blue : colour::cyan),
                       attribute(s.screen.foreground, s.screen.background)};
  int cursor = 0;
  bool insert = false;
  int caretAt = 0;
  drawField(s, view, value, cursor, caretAt);

  while (true) {
    const std::string key = waitKey(s);
    const int length = int(value.size());
    // Extended keys arrive as two bytes, a zero and the scan code; the breaks in this switch lead
    // on to the redraw, not out of the loop.
    if (key.size() == 2 && key[0] == 0) {
      switch (uint8_t(key[1])) {
        case platform::scan::right:
          // In a full field Right and End stop on the last character; otherwise they may reach the
          // free cell behind it.
          if (cursor + 1 < maxLength && cursor < length) ++cursor;
          break;
        case platform::scan::left:
          if (cursor > 0) --cursor;
          break;
        case platform::scan::home:
          cursor = 0;
          break;
        case platform::scan::end:
          cursor = length < maxLength ? length : maxLength - 1;
          break;
        case platform::scan::insert:
          insert = !insert;
          break;
        case platform::scan::del:
          if (cursor < length) value.erase(size_t(cursor), 1);
          break;
        default:
          break;
      }
    } else if (key.size() == 1) {
      const uint8_t k = uint8_t(key[0]);
      if (k == '\r') break;
      if (k == 27) {
        if (escapeEnds) {
          value.clear();
          s.escapePressed = true;
          break;
        }
      } else if (k == 8) {
        if (cursor > 0) {
          value.erase(size_t(cursor - 1), 1);
          --cursor;
        }
      } else if (acceptedByClass(charClass, k)) {
        // Insert mode shifts the rest to the right and ignores the key when the field is full:
        // "AC" with the cursor on 1 and "B" typed gives "ABC", cursor 2. Overwrite mode replaces a
        // character, or appends while there is room.
        if (insert) {
          if (length < maxLength) {
            value.insert(size_t(cursor), 1, char(k));
            ++cursor;
          }
        } else if (cursor < length) {
          value[size_t(cursor)] = char(k);
          ++cursor;
        } else if (length < maxLength) {
          value += char(k);
          ++cursor;
        }
      }
    }
    drawField(s, view, value, cursor, caretAt);
  }

  console.write(row + 1, caretAt, " ", view.caretAttr);
  // Trimming waits until editing is over, since blanks removed earlier would leave the cursor
  // pointing at the wrong character.
  value = trim(value);
  gotoPosition(s, row + 2, 1);
}

int64_t fieldNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && text[i] == '-') number += text[i++];
  // Example: " -1 2x" collects "-12" and stops at the "x", giving -12.
  for (; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (text[i] < '0' || text[i] > '9') break;
    number += text[i];
  }
  return numberPrefix(number);
}

}  // namespace gabbler
