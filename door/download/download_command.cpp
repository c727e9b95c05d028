// Placeholder until download selection lands: no command does anything yet.
#include "door/download/download_command.hpp"

namespace gabbler {

void askDownload(Door&) {}
void checkTagFile(Door&) {}
void copyTaggedFilesLocally(Door&) {}

}  // namespace gabbler
