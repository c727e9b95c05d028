/*
 * Moves the macro set between memory and GABBLER.MCD and turns encoded keys into readable names.
 * Reading takes the whole file, checks the bounds of every record and then the rules of the set
 * before the caller gets anything. Writing sorts a copy, puts it through the same macroSetProblem
 * and only then encodes it, so the writer refuses what the reader would refuse. checkNewMacroKey
 * tests one candidate against the entries already there, and macroListLine builds its text from
 * keyNames.
 */
#include "common/macro_file.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include "common/bytes.hpp"
#include "platform/replace_file.hpp"

namespace gabbler {

namespace {

constexpr int invalidData = 13;  // DOS "invalid data": a set the file cannot hold

// Each length is stored in one byte, hence 255; the reader refuses a length of 0.
bool recordable(const Macro& m) {
  return !m.key.empty() && !m.replacement.empty() && m.key.size() <= 255 && m.replacement.size() <= 255;
}

// A key whose last byte starts an extended key has lost its scan code.
bool brokenKey(std::string_view key) {
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '\0') continue;
    if (i + 1 == key.size()) return true;
    // Steps over the scan code, so the bytes 0, 0 are one whole key, while 0, 59, 0 ends in a lone
    // 0 and is broken.
    ++i;
  }
  return false;
}

}  // namespace

MacroFileProblem macroSetProblem(const std::vector<Macro>& macros) {
  for (size_t i = 0; i < macros.size(); ++i) {
    if (macros[i].key.empty() || macros[i].replacement.empty()) return MacroFileProblem::zeroLength;
    if (brokenKey(macros[i].key)) return MacroFileProblem::brokenKey;
    // Neighbours must be strictly ascending, so a repeated key fails here too. Passing this loop
    // means that all keys differ, and the search below need look for shorter keys only.
    if (i > 0 && !keyBefore(macros[i - 1].key, macros[i].key)) return MacroFileProblem::unsorted;
  }
  // No key inside another: every stretch of every key, of a length some key has, looked up
  // among the keys. Only the lengths that occur are tried, so a large set of keys of one
  // length costs one look-up per position.
  std::unordered_set<std::string_view> keys;
  std::set<size_t> lengths;
  for (const Macro& m : macros) {
    keys.insert(m.key);
    lengths.insert(m.key.size());
  }
  for (const Macro& m : macros) {
    const std::string_view key = m.key;
    for (size_t length : lengths) {
      // The lengths ascend, so the remaining ones are too long as well. The key's own length must
      // be left out, or each key would find itself. With "AB" and "XABY", length 2 tries "XA",
      // then "AB", and reports the clash.
      if (length >= key.size()) break;
      for (size_t at = 0; at + length <= key.size(); ++at)
        if (keys.count(key.substr(at, length))) return MacroFileProblem::keyInsideKey;
    }
  }
  return MacroFileProblem::ok;
}

MacroFileProblem decodeMacroFile(std::string_view image, std::vector<Macro>& macros) {
  macros.clear();
  if (image.size() <= macroHeaderLength) return MacroFileProblem::ok;
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  // The count alone steers the loop; the total of the replacement lengths that follows it is not
  // read.
  const int count = getI16(bytes);
  if (count < 0) return MacroFileProblem::badCount;
  // Every record takes at least four bytes: a count the file cannot hold is refused before
  // anything is reserved for it.
  if (macroHeaderLength + size_t(count) * 4 > image.size()) return MacroFileProblem::shortRecord;
  std::vector<Macro> read;
  read.reserve(size_t(count));
  size_t at = macroHeaderLength;
  for (int i = 0; i < count; ++i) {
    // Both length bytes must be inside the image before they are read; the test below then covers
    // the key and the text together.
    if (at + 2 > image.size()) return MacroFileProblem::shortRecord;
    const size_t keyLength = bytes[at], textLength = bytes[at + 1];
    if (keyLength == 0 || textLength == 0) return MacroFileProblem::zeroLength;
    at += 2;
    if (at + keyLength + textLength > image.size()) return MacroFileProblem::shortRecord;
    read.push_back({std::string(image.substr(at, keyLength)),
                    std::string(image.substr(at + keyLength, textLength))});
    at += keyLength + textLength;
  }
  if (at != image.size()) return MacroFileProblem::trailingBytes;
  if (MacroFileProblem problem = macroSetProblem(read); problem != MacroFileProblem::ok) return problem;
  // Handed over last, so each refusal above leaves `macros` empty.
  macros = std::move(read);
  return MacroFileProblem::ok;
}

void sortMacros(std::vector<Macro>& macros) {
  std::stable_sort(macros.begin(), macros.end(),
                   [](const Macro& a, const Macro& b) { return keyBefore(a.key, b.key); });
}

// The casts rely on at most maxMacros entries and lengths up to 255, which writeMacroFile checks
// first. One macro "A" giving "HI" becomes count 1, total 2, the lengths 1 and 2 and three text
// bytes: 11 bytes in all.
std::string encodeMacroFile(std::vector<Macro> macros) {
  sortMacros(macros);
  int32_t total = 0;
  for (const Macro& m : macros) total += int32_t(m.replacement.size());
  std::string out;
  appendI16(out, int16_t(macros.size()));
  appendI32(out, total);
  for (const Macro& m : macros) {
    out += char(uint8_t(m.key.size()));
    out += char(uint8_t(m.replacement.size()));
    out += m.key;
    out += m.replacement;
  }
  return out;
}

MacroFileProblem readMacroFile(platform::Files& files, const std::string& homeDir,
                               std::vector<Macro>& macros, int& error) {
  macros.clear();
  error = 0;
  const std::string path = homeDir + macroFileName;
  if (files.fileSize(path) <= int64_t(macroHeaderLength)) return MacroFileProblem::ok;
  std::string image;
  error = platform::readWholeFile(files, path, image);
  // A failed read also gives shortRecord, so a caller must look at `error` first to tell it from a
  // damaged file.
  if (error) return MacroFileProblem::shortRecord;
  return decodeMacroFile(image, macros);
}

int writeMacroFile(platform::Files& files, const std::string& homeDir, const std::vector<Macro>& macros) {
  using namespace platform;
  std::vector<Macro> sorted = macros;
  // macroSetProblem compares neighbours, so the set must be sorted before the test; a refused set
  // leaves the file on disk untouched.
  sortMacros(sorted);
  if (sorted.size() > size_t(maxMacros) || !std::all_of(sorted.begin(), sorted.end(), recordable) ||
      macroSetProblem(sorted) != MacroFileProblem::ok)
    return invalidData;
  const std::string image = encodeMacroFile(sorted);
  return replaceWholeFile(files, homeDir + macroFileName, homeDir + "GABBLER.$M$", image);
}

int checkNewMacroKey(const std::vector<Macro>& macros, std::string_view key) {
  int result = 0;
  for (size_t i = 0; i < macros.size(); ++i) {
    const std::string& other = macros[i].key;
    // A match of equal size is the same key, so its 1-based entry is returned. With "AB" and "XY"
    // entered, "XY" gives 2, "A" gives partOfAnother and "ABC" gives containsAnother.
    if (other.find(key) != std::string::npos) {
      return other.size() == key.size() ? int(i + 1) : newKey::partOfAnother;
    }
    // Remembered, not returned, because a later entry may still match above and decide the result.
    if (key.find(other) != std::string_view::npos) result = newKey::containsAnother;
  }
  return result;
}

std::string keyName(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') {
    const int s = static_cast<unsigned char>(key[1]);
    // Scan codes run along the keyboard rows, so the offset in a row picks the letter: 30 is
    // ALT-A, 31 is ALT-S.
    static const char* const altTop = "QWERTYUIOP";
    static const char* const altMiddle = "ASDFGHJKL";
    static const char* const altBottom = "ZXCVBNM";
    std::string name;
    // F11 and F12 lie apart from F1 to F10 and need their own offset: 59 - 58 gives F1, 133 - 122
    // gives F11. The SHIFT and CTRL ranges follow the same pattern.
    if (s >= 59 && s <= 68) name = "F" + std::to_string(s - 58);
    else if (s == 133 || s == 134) name = "F" + std::to_string(s - 122);
    else if (s >= 84 && s <= 93) name = "SHIFT-F" + std::to_string(s - 83);
    else if (s == 135 || s == 136) name = "SHIFT-F" + std::to_string(s - 124);
    else if (s >= 94 && s <= 103) name = "CTRL-F" + std::to_string(s - 93);
    else if (s == 137 || s == 138) name = "CTRL-F" + std::to_string(s - 126);
    else if (s == 72) name = "CRSR-UP";
    else if (s == 80) name = "CRSR-DW";
    else if (s == 71) name = "HOME";
    else if (s == 73) name = "PG-UP";
    else if (s == 81) name = "PG-DW";
    else if (s == 79) name = "END";
    else if (s == 82) name = "INSRT";
    else if (s == 83) name = "DEL";
    else if (s >= 16 && s <= 25) name = std::string("ALT-") + altTop[s - 16];
    else if (s >= 30 && s <= 38) name = std::string("ALT-") + altMiddle[s - 30];
    else if (s >= 44 && s <= 50) name = std::string("ALT-") + altBottom[s - 44];
    else name = "ALT-?";
    return "[" + name + "]";
  }
  if (key.empty()) return {};
  // Read as unsigned, so bytes from 128 up count as characters and not as negative control codes.
  const int c = static_cast<unsigned char>(key[0]);
  if (c >= 33) return std::string(1, key[0]);
  if (c == 27) return "[ESC]";
  if (c == 32) return "[SPC]";
  if (c == 13) return "[ENTER]";
  // ENTER must be tested before this, or 13 would come out as CTRL-M. Adding 64 turns 1 into "A".
  if (c >= 1 && c <= 26) return std::string("[CTRL-") + char(c + 64) + "]";
  return "[?]";
}

std::vector<std::string> keyNames(std::string_view text) {
  std::vector<std::string> names;
  for (size_t i = 0; i < text.size(); ++i) {
    // A 0 at the very end has no partner and is named alone, as "[?]".
    if (text[i] == '\0' && i + 1 < text.size()) {
      names.push_back(keyName(text.substr(i, 2)));
      ++i;
    } else {
      names.push_back(keyName(text.substr(i, 1)));
    }
  }
  return names;
}

std::string macroListLine(const Macro& macro) {
  std::string key, replacement;
  for (const std::string& name : keyNames(macro.key)) key += name;
  for (const std::string& name : keyNames(macro.replacement)) replacement += name;
  // Pads but never cuts: "[F1]" gets 31 spaces, while names of 35 characters or more run straight
  // into the replacement.
  if (key.size() < 35) key.resize(35, ' ');
  return key + replacement;
}

}  // namespace gabbler
