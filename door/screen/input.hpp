// Keyboard input of the door: the caller's keys from the line and the sysop's local keys,
// the key wait and the one-line editor.
#pragma once

#include <string>

#include "door/context.hpp"

namespace gabbler {

// Character zones of the line editor. Each accepts the codes strictly between its two
// bounds; the configuration's two extra zones are accepted by every zone.
namespace zone {
constexpr int general = 1;
constexpr int digits = 2;
constexpr int text = 3;
}  // namespace zone

constexpr char escapeKey = 27;
constexpr char enterKey = 13;
constexpr char backspaceKey = 8;

// True when `code` lies in `zoneNumber` (1 to 5; 4 and 5 are the configuration's extra
// character zones).
bool inZone(const Door& door, int zoneNumber, int code);

// One non-blocking poll; gives the key ("" when none). Every 180 ticks
// it runs the time and semaphore checks instead of reading a key. Extended local keys go
// to the sysop keys. A lost carrier sets exitRequested (reason 15); once exitRequested is
// set the session's ending runs from here (it does not return while a way out is open).
std::string pollInput(Door& door);
// Waits for a key and gives it in upper case; "" when exitRequested.
// Keeps the chat going meanwhile.
std::string waitKey(Door& door);
// The one-line editor: prompt at `row`, at most `maxLength` characters of `zone`; the
// first character in upper case (all of them with `allUpper`). Gives the answer (trailing
// blanks removed in the chat screen); "" when exitRequested ends it.
std::string readLine(Door& door, const std::string& prompt, int maxLength, int zone, int row,
                     bool allUpper = false);

}  // namespace gabbler
