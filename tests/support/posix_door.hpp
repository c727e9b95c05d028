// A door instance on the real clock, idle step and line (for benchmarks and end-to-end
// checks in one process), with a remote caller's serial settings.
#pragma once

#include "door/context.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/idle.hpp"
#include "platform/line.hpp"
#include "platform/posix_files.hpp"
#include "platform/shell.hpp"
#include "platform/speaker.hpp"
#include "platform/testing/fake_environment.hpp"
#include "platform/testing/fake_shell.hpp"

namespace gabbler::test {

struct PosixDoor {
  platform::PosixClock clock;
  platform::PosixFiles files;
  platform::HeadlessConsole console{false};
  platform::FakeEnvironment environment;  // GABBLER_COM<n> as the test sets it
  platform::NoLine line;
  platform::PosixIdle idle;
  platform::FakeShell shell;
  platform::SilentSpeaker speaker;
  Door door;

  // A remote caller on COM1 at `speed`; the connection (FOSSIL mode) is on `descriptor`.
  explicit PosixDoor(int descriptor = -1, int32_t speed = 38400) {
    door.os = makeDoorPlatform(&clock, &files, &console, &line, &environment, &idle, &shell, &speaker);
    door.session.localMode = false;
    door.session.commPort = 1;
    door.session.commPortText = std::to_string(door.session.commPort);
    door.session.commSpeed = speed;
    door.session.speedText = std::to_string(speed);
    door.serial.connectionInput = descriptor;
    door.serial.connectionOutput = descriptor;
  }
};

}  // namespace gabbler::test
