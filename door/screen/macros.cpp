// Placeholder until macros land: no macro is loaded, so nothing ever matches or plays.
#include "door/screen/macros.hpp"

namespace gabbler {

void loadMacros(Door&) {}
bool matchMacro(Door&, const std::string&) { return false; }
std::string nextMacroKey(Door& door) {
  door.macros.playing = false;
  return {};
}

}  // namespace gabbler
