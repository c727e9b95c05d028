// Writing a file of the installation whole, through a temporary file and a rename.
#pragma once

#include <string>

#include "platform/files.hpp"

namespace gabbler::platform {

// Replaces `target` whole: `content` goes to `temporary` first and is renamed over the
// target, so a failure or a kill leaves the old file or the new one, never a mix. Gives a
// DOS error number; after a failure the temporary file is gone.
int replaceWholeFile(Files& files, const std::string& target, const std::string& temporary,
                     const std::string& content);

}  // namespace gabbler::platform
