// Split-screen geometry, screen text and window positions.
#pragma once

namespace gabbler {

struct WindowState {
  bool chatScreenUp = false;  // the split screen of a chat is shown
};

}  // namespace gabbler
