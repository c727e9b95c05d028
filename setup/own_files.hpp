// The installation's own files, which an export given the wrong name must never overwrite.
#pragma once

#include <string>

#include "setup/setup_state.hpp"

namespace gabbler {

// The installation file `path` names (GABBLER.DAT, GABBLER.MCD, GBSTAT.DAT or one of the
// exchange files), whatever the spelling of the path; "" when it names none of them.
std::string ownFileAt(Setup& s, const std::string& path);

}  // namespace gabbler
