// The caller's download command and the tagged files the BBS left for him.
#pragma once

#include "door/context.hpp"

namespace gabbler {

// ESC D: asks for file names (after preparePrompt) and starts the transfer; refuses with
// its own status messages.
void askDownload(Door& door);
// Once at session entry (Remote Access and SuperBBS): looks for the caller's tag file.
void checkTagFile(Door& door);
// At the start of a chat cycle: in a local session with downloads allowed and tagged
// files found, asks for the target directory and copies them.
void copyTaggedFilesLocally(Door& door);

}  // namespace gabbler
