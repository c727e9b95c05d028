// Placeholder until macros land: no macro is loaded yet.
#include "door/screen/macros.hpp"

namespace gabbler {

void loadMacros(Door&) {}

}  // namespace gabbler
