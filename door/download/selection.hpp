// The file search: which files the caller gets, under the area rules and the BBS's limits,
// written to the list file GBDOWNLD.n that the transfer sends from.
//
// The list file holds five CR LF lines per accepted file: the file's name as it is on disk,
// its directory (ending in "/"), then the area's noKbRatio, noFileRatio and noDailyLimit,
// each "1 " or "0 ".
#pragma once

#include <string>
#include <vector>

#include "door/context.hpp"

namespace gabbler {

// tempDir + "GBDOWNLD." + the line number.
std::string selectionListPath(const Door& door);

// Builds the selection from the typed text (names or patterns, at most 8; a sysop at his
// own console may type one path instead), or from the tag file when tagged files wait (the
// text is then ignored). Writes the list file afresh and sets selectedCount (-1 when the
// outcome was already told, e.g. the search was interrupted).
void searchFiles(Door& door, const std::string& text);

// Tells the outcome of a search and hands a non-empty selection to the transfer.
void reportSelection(Door& door);

// At most 8 names from the typed text (the text in capitals); the splitting ends after the
// first name that leaves no "." in the rest.
std::vector<std::string> splitFileNames(const std::string& text);

}  // namespace gabbler
