#include "door/session/log.hpp"

#include "common/text.hpp"
#include "common/ticks.hpp"
#include "door/screen/terminal.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/line.hpp"
#include "door/session/exit.hpp"
#include "door/session/idle.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

// The line as it goes into the file, without its line end; empty for an unknown style.
std::string logLine(Door& door, const std::string& text) {
  const platform::DateTime now = door.os.clock->now();
  const std::string prefix = door.session.fatalStop ? "! " : "> ";
  const std::string time =
      twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
  switch (door.config.logMode) {
    case 1:  // FrontDoor
      return prefix + time + "  " + text;
    case 0:
    case 2: {  // RA-Expanded
      const std::string& line = door.session.lineText;
      return prefix + twoDigits(now.day) + "-" + twoDigits(now.month) + "  " + time + " RA" +
             (line.size() == 1 ? "0" + line : line) + " " + text;
    }
    default:
      return {};
  }
}

// One append through an O_APPEND open: lines of several doors sharing a log never
// interleave inside a line.
bool appendLine(Door& door, const std::string& path, const std::string& line) {
  using namespace platform;
  Handle h = noHandle;
  if (door.os.files->open(path, Access::write, Share::denyNone, createFile | appendOnly, h) != 0)
    return false;
  int err = door.os.files->write(h, 0, line.data(), line.size());
  door.os.files->close(h);
  return err == 0;
}

}  // namespace

void writeLog(Door& door, const std::string& text) {
  const std::string line = logLine(door, text);
  if (!line.empty()) {
    const std::string record = line + "\r\n";
    if (!appendLine(door, door.session.logFileName, record)) appendLine(door, "GABBLER.ERR", record);
  }
  showLocal(door, text);
}

void fatalError(Door& door, const std::string& text) {
  // Already on the way out: the reason is logged, the way out is not started again and the
  // caller is not asked a second time to press ENTER.
  if (door.session.leaving) {
    door.session.fatalStop = true;
    if (door.session.fatalText.empty()) door.session.fatalText = text;
    writeLog(door, text);
    exitDoor(door);
  }
  door.session.fatalStop = true;
  door.session.fatalText = text;
  writeLog(door, text);
  // The caller of a remote session is told why the door ends and gets a moment to read it;
  // a sysop at the console has the line above already.
  if (door.session.localView || !door.session.localMode) {
    clearScreen(door);
    printLine(door, text);
    printLine(door, "Press [ENTER] to continue");
    const int32_t start = door.os.clock->ticks();
    while (carrierPresent(door)) {
      std::string key;
      if (door.session.localMode || !inputAvailable(door))
        key = door.os.console->readKey();
      else
        key = readCallerKey(door);
      if (key == "\r") break;
      if (ticksPassed(start, door.os.clock->ticks(), 144)) break;
      idle(door);
    }
  }
  exitDoor(door);
}

void showLocal(Door& door, const std::string& text) {
  if (!door.session.localView) printPlainLine(door, (door.session.fatalStop ? "! " : bulletPrefix) + text);
}

void printBulletLine(Door& door, const std::string& text) { printPlainLine(door, bulletPrefix + text); }

void printPlainLine(Door& door, const std::string& text) {
  door.os.console->printLine(text);
  door.os.console->refresh();
}

}  // namespace gabbler
