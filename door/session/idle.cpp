// The idle step: the background steps in their order, then the wait.
#include "door/session/idle.hpp"

#include "door/download/transfer.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/exchange/wake.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/tune.hpp"
#include "door/serial/line_pace.hpp"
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

// What a background step asks of the idle step that ran it.
enum class StepResult {
  wait,      // go on (and sleep at the end)
  dontWait,  // the step paces the waiting loop itself: return without sleeping
};

StepResult flushTypedTextStep(Door& door) {
  flushTypedText(door);
  return StepResult::wait;
}

// The tune's tones and pauses are deadlines in ticks: the usual wait of up to one tick
// runs up to them while the chat goes on.
StepResult tuneStep(Door& door) {
  tuneIdleStep(door);
  return StepResult::wait;
}

StepResult transferStep(Door& door) {
  pumpTransfer(door);
  return StepResult::wait;
}

StepResult lockLightsStep(Door& door) {
  if (door.paging.userPaged && door.config.flashLockLeds == 1) flashLockLights(door);
  return StepResult::wait;
}

// The background steps, registered once, in the order the door needs them: typed text
// leaves before anything else may wait.
using BackgroundStep = StepResult (*)(Door&);
constexpr BackgroundStep backgroundSteps[] = {
    flushTypedTextStep,
    tuneStep,
    transferStep,
    lockLightsStep,
};

// Runs every background step once; false when one of them asks not to sleep.
bool runBackgroundSteps(Door& door) {
  bool sleep = true;
  for (BackgroundStep step : backgroundSteps)
    if (step(door) == StepResult::dontWait) sleep = false;
  return sleep;
}

}  // namespace

void idle(Door& door) {
  SerialState& serial = door.serial;
  // A step that waits comes back here: that nested step only gives time away.
  if (!door.background.running) {
    door.background.running = true;
    const bool sleep = runBackgroundSteps(door);
    door.background.running = false;
    if (!sleep) return;
  }

  int timeout = door.os.clock->millisecondsToNextTick();
  if (timeout > oneTickMs) timeout = oneTickMs;
  // A slow download gives no time away; a short wait still keeps the CPU quiet while the
  // line wakes the door as soon as it has input or room for output.
  if (door.transfer.downloading && door.session.commSpeed < slowTransferSpeed && timeout > 1)
    timeout = 1;
  if (door.flow.busyPolls > 0 && door.flow.busyPolls <= busyRecordPolls && timeout > 1) timeout = 1;
  // A block waiting for the line: look again within a millisecond, or, on a line paced by
  // its speed, when it has caught up.
  if (timeout > 1 && transferWaitsForLine(door)) {
    const int catchUp = lineCatchUpMs(door);
    timeout = catchUp < 1 ? 1 : (catchUp < timeout ? catchUp : timeout);
  }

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
  int wakeFiles = 0;
  const std::string* files = wakeFilesToWatch(door, wakeFiles);
  for (int i = 0; i < wakeFiles && i < int(sources.files.size()); ++i) sources.files[size_t(i)] = files[i];
  if (door.os.idle->waitFor(timeout, sources)) ++door.flow.exchangeChanges;
  if (serial.uartActive) serviceUart(door);
}

}  // namespace gabbler
