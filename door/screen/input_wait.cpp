// The blocking key wait: keeps the chat alive while the caller thinks.
#include "common/text.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/input.hpp"
#include "door/session/idle.hpp"

namespace gabbler {

std::string waitKey(Door& door) {
  SessionState& s = door.session;
  std::string key;
  door.input.keyWaiting = true;
  while (true) {
    key = pollInput(door);
    if (!key.empty() || s.exitRequested) break;
    if (door.windows.chatScreenUp) {
      pollEvents(door);
      pollText(door);  // gives the idle step when nothing came
    } else {
      // A list shown over the chat (users on other lines) still takes the chat's events.
      if (s.inChat) pollEvents(door);
      idle(door);
    }
  }
  door.input.keyWaiting = false;
  return upper(key);
}

}  // namespace gabbler
