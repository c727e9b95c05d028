// The caller's tag file BBSTAGFL.n: the files he tagged in the BBS's file lister
// (FileDoor layout: records of 101 bytes, the header first).
#pragma once

#include <string>
#include <vector>

#include "door/context.hpp"

namespace gabbler {

constexpr size_t tagRecordSize = 101;
constexpr size_t tagNameWidth = 12;
constexpr size_t tagOwnerOffset = 10;  // length byte and 40 characters
constexpr size_t tagOwnerWidth = 40;
constexpr size_t tagMarkOffset = 51;   // length byte and "GABBLER!"
inline const std::string tagTakeOverMark = "GABBLER!";

// tagFileDir + "BBSTAGFL." + the line number, found in any case.
std::string tagFilePath(Door& door);

// Once at session entry (Remote Access and SuperBBS): a tag file of the caller's is marked
// as taken over and sets tagCount when it names a file; somebody else's is deleted.
void checkTagFile(Door& door);

// The usable names of the tag file (at most `most`, in capitals): shorter than 13, with a
// ".", and staying inside the areas.
std::vector<std::string> taggedNames(Door& door, size_t most);

// After a tagged file was sent: its record's name is emptied (length 0 and 12 blanks).
void untagFile(Door& door, const std::string& name);

}  // namespace gabbler
