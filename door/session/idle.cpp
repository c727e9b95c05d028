// The idle step every waiting loop calls.
#include "door/context.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/paging/tune.hpp"
#include "door/serial/line.hpp"
#include "door/serial/uart.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/idle.hpp"
#include "platform/line.hpp"

namespace gabbler {

namespace {

constexpr int oneTickMs = 55;
constexpr int32_t slowTransferSpeed = 4800;
// A member's record was locked at the last text polls: his new text is a moment away.
// After this many polls in a row the lock counts as a stuck one and the wait is normal.
constexpr int busyRecordPolls = 10;

}  // namespace

void idle(Door& door) {
  SerialState& serial = door.serial;
  // The flush and the tune may themselves wait (file retries); their waits give time away
  // without running these steps again.
  if (!serial.inIdle) {
    serial.inIdle = true;
    flushTypedText(door);
    bool tunePlaying = tuneKeepsPlaying(door);
    serial.inIdle = false;
    if (tunePlaying) return;
  }

  int timeout = door.os.clock->millisecondsToNextTick();
  if (timeout > oneTickMs) timeout = oneTickMs;
  // A slow download gives no time away; a short wait still keeps the CPU quiet while the
  // line wakes the door as soon as it has input or room for output.
  if (door.transfer.downloading && door.session.commSpeed < slowTransferSpeed && timeout > 1)
    timeout = 1;
  if (door.flow.busyPolls > 0 && door.flow.busyPolls <= busyRecordPolls && timeout > 1) timeout = 1;

  if (serial.uartActive) serviceUart(door);
  door.os.console->refresh();  // the sysop sees the local picture before the door sleeps
  platform::WakeSources sources;
  if (!door.session.localMode) {
    platform::Line& line = *door.os.line;
    sources.lineInput = line.pollDescriptor();
    bool waitingToSend = serial.sendWaiting || (serial.uartActive && serial.tx.count > 0);
    if (waitingToSend) sources.lineOutput = line.outputDescriptor();
  }
  sources.keyboard = door.os.console->pollDescriptor();
  sources.directory = door.config.exchangeDir;
  if (door.os.idle->waitFor(timeout, sources)) ++door.flow.exchangeChanges;
  if (serial.uartActive) serviceUart(door);
}

}  // namespace gabbler
