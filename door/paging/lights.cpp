// The lock lights live in the console's keyboard flag byte; on a Linux virtual console the
// real lights follow it, elsewhere the "WANTS CHAT" mark is the signal.
#include "door/paging/lights.hpp"

#include "common/ticks.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

constexpr uint8_t ctrlHeld = 0x04;
constexpr uint8_t altHeld = 0x08;
constexpr int32_t flashTicks = 2;

uint8_t withLight(uint8_t flags, uint8_t light, bool on) {
  return on ? uint8_t(flags | light) : uint8_t(flags & ~light);
}

}  // namespace

void keepLockLeds(Door& door) {
  using namespace platform;
  PagingState& p = door.paging;
  Console& console = *door.os.console;
  uint8_t flags = console.keyboardFlags();
  if (!p.ledsSaved) {
    p.ledsSaved = true;
    p.savedNumLock = flags & keyFlag::numLock;
    p.savedScrollLock = flags & keyFlag::scrollLock;
    return;
  }
  flags = withLight(flags, keyFlag::numLock, p.savedNumLock);
  flags = withLight(flags, keyFlag::scrollLock, p.savedScrollLock);
  console.setKeyboardFlags(flags);
}

// Every 2 ticks, tune or not: the door never sleeps through a note, so a pass per key
// would flicker.
void flashLockLights(Door& door) {
  using namespace platform;
  PagingState& p = door.paging;
  Console& console = *door.os.console;
  const int32_t now = door.os.clock->ticks();
  if (tickDifference(p.ledLastTicks, now) < flashTicks) return;
  uint8_t flags = console.keyboardFlags();
  if (flags & (ctrlHeld | altHeld)) return;
  p.ledPhase = p.ledPhase == 1 ? 0 : 1;
  flags = withLight(flags, keyFlag::scrollLock, p.ledPhase == 1);
  flags = withLight(flags, keyFlag::numLock, p.ledPhase == 0);
  console.setKeyboardFlags(flags);
  p.ledLastTicks = now;
}

}  // namespace gabbler
