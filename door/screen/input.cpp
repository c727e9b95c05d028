// Placeholder until the input subsystem lands.
#include "door/screen/input.hpp"

namespace gabbler {

void pollInput(Door& door) { door.session.lastKey.clear(); }
std::string waitKey(Door& door) {
  door.session.lastKey.clear();
  return {};
}
std::string readLine(Door&, const std::string&, int, int, int) { return {}; }

}  // namespace gabbler
