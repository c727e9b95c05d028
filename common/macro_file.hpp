// GABBLER.MCD: the macros. The setup writes it, the door loads it whole at start-up.
// Header: int16 count, int32 sum of the replacement lengths; then one record per macro in
// ascending key order: key length, replacement length (one byte each, 1 to 255), the key
// bytes, the replacement bytes. Nothing follows the last record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace gabbler {

inline const std::string macroFileName = "GABBLER.MCD";
inline const std::string macroListName = "MACROS.ASC";

// Keys: an ordinary key is its character (a single letter upper-case); an extended key is
// the two bytes 0 and its scan code. The same encoding in replacements.
struct Macro {
  std::string key;          // 1 to 31 bytes as the editor makes them
  std::string replacement;  // 1 to 61 bytes as the editor makes them
};

constexpr size_t macroHeaderLength = 6;
constexpr size_t maxMacroKeyLength = 31;
constexpr size_t maxReplacementLength = 61;
constexpr int maxMacros = 32767;  // the count is an int16

// Why a file is refused; ok for a valid one (a file of 6 bytes or less holds no macros).
enum class MacroFileProblem {
  ok,
  shortRecord,     // a record or its lengths run past the end (a count larger than the file)
  zeroLength,      // a key or replacement length of 0
  trailingBytes,   // bytes after the last record
  badCount,        // a negative count
  unsorted,        // keys not in strictly ascending byte order (a repeated key included)
  keyInsideKey,    // one key occurs inside another
  brokenKey,       // a key ending in the first byte (0) of an extended key
};

// Byte order; a shorter text that is the start of the other comes first.
inline bool keyBefore(std::string_view a, std::string_view b) { return a < b; }

// Decodes a whole file image into `macros` (emptied first; left empty on a refusal).
MacroFileProblem decodeMacroFile(std::string_view image, std::vector<Macro>& macros);
// The image of a set: sorted, header with the count and the total length.
std::string encodeMacroFile(std::vector<Macro> macros);
// The rules of a valid set over macros in any order (ok, or the first rule broken).
MacroFileProblem macroSetProblem(const std::vector<Macro>& sortedMacros);

// Ascending key order, the order of the file.
void sortMacros(std::vector<Macro>& macros);

// Reads homeDir + GABBLER.MCD; a missing file, or one of 6 bytes or less, holds no macros.
// `error` is a DOS error number when the file is there but cannot be read.
MacroFileProblem readMacroFile(platform::Files& files, const std::string& homeDir,
                               std::vector<Macro>& macros, int& error);
// Writes the set to homeDir + GABBLER.MCD through a temporary file and a rename, so the
// file is always either the old set or the new one, whole. Gives a DOS error number.
int writeMacroFile(platform::Files& files, const std::string& homeDir, const std::vector<Macro>& macros);

// The result of the new-key check: 0 a new macro, a (1-based entry) a redefinition of
// entry a, or one of the refusals.
namespace newKey {
constexpr int partOfAnother = -1;      // the key occurs inside an existing key
constexpr int containsAnother = -2;    // an existing key occurs inside it
}  // namespace newKey
inline const std::string partOfAnotherText = "MACRO IS ALREADY PART OF ANOTHER MACRO, NOT ACCEPTED";
inline const std::string containsAnotherText = "MACRO CONTAINS A PREVIOUSLY ENTERED MACRO, NOT ACCEPTED";
// Applies the set rule to `key` (not empty) over the entries in table order.
int checkNewMacroKey(const std::vector<Macro>& macros, std::string_view key);

// The name of one key: an extended key (0, scan code) or one ordinary byte.
std::string keyName(std::string_view key);
// The keys of an encoded text, one after another (a 0 and the byte after it are one key).
std::vector<std::string> keyNames(std::string_view text);
// One line of MACROS.ASC without its line end: the key's names padded to 35, then the
// replacement's names.
std::string macroListLine(const Macro& macro);

}  // namespace gabbler
