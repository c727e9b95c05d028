#include "setup/macro_menu.hpp"

namespace gabbler {

// Placeholder until the macro editor is built: the main menu shows a notice instead.
void macroMenu(Setup& s) { s.menuNotice = "The macro editor is not available yet"; }

}  // namespace gabbler
