// Keyboard input of the door: the caller's keys from the line and the sysop's local keys.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Character zones of the line editor.
namespace zone {
constexpr int general = 1;
constexpr int digits = 2;
constexpr int text = 3;
}  // namespace zone

// One non-blocking poll; the key (if any) is left in door.session.lastKey.
void pollInput(Door& door);
// Waits for a key and gives it in upper case (also in lastKey); "" when exitRequested.
std::string waitKey(Door& door);
// The one-line editor: prompt at `row`, at most `maxLength` characters of `zone`.
std::string readLine(Door& door, const std::string& prompt, int maxLength, int zone, int row);

}  // namespace gabbler
