// The idle step's own state.
#pragma once

namespace gabbler {

struct BackgroundState {
  bool running = false;  // the background steps run: a nested idle step only sleeps
};

}  // namespace gabbler
