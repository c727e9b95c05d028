// Placeholder until users on other lines and the file viewer land.
#include "door/session/other_lines.hpp"

namespace gabbler {

void viewOtherLines(Door&) {}
void showTextFile(Door&) {}

}  // namespace gabbler
