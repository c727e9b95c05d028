// The caller's download command and the tagged files the BBS left for him.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// ESC D: asks for file names (after preparePrompt) and starts the transfer; refuses with
// its own status messages.
void askDownload(Door& door);
// At the start of a chat cycle: in a local session at the sysop's own console, with
// downloads allowed and tagged files found, asks for the target directory and selects
// them; the transfer then copies them there.
void copyTaggedFilesLocally(Door& door);

// The caller's GBP program has just connected: when tagged files wait (and downloads are
// allowed), selects them on a cleared screen and starts the transfer.
void selectTaggedFilesAtConnection(Door& door);

// Local session: asks where the copies go and sets targetDirectory; false (with its
// message) when the answer is no usable directory. Only the sysop's own console is asked.
bool askTargetDirectory(Door& door, int row);

// The status line before the file prompt: KB left today or in the time left, the files
// the file ratio allows, or the sysop's freedom.
std::string downloadInfoLine(const Door& door);

}  // namespace gabbler
