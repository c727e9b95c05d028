#include "door/session/exit.hpp"

#include "common/configuration.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/exchange/channels.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/paging/lights.hpp"
#include "door/paging/tune.hpp"
#include "door/screen/terminal.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "door/session/statistics.hpp"
#include "door/session/user_record.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

int errorlevel(const Door& door) {
  if (door.session.fatalStop) return 99;
  return (door.paging.userPaged ? 1 : 0) + (door.transfer.sessionKb > 0 ? 2 : 0);
}

// The session's own ways out leave the chat before they get here; a fatal error in the
// middle of a chat does not. Its channel and member entry must not outlive the door. A
// failure on the way (another fatal error) ends only this step.
void releaseChat(Door& door) {
  ExchangeState& x = door.exchange;
  if (x.ownChannel == 0) return;
  if (!x.departing) {
    try {
      // A fatal error may have come while the chat lock was held.
      if (x.locksFile != platform::noHandle) unlockChat(door, x.currentChat);
      departChat(door);
    } catch (const DoorExit&) {
    }
  }
  // Whatever failed on the way (a lost LOCKS.CHT, say), the channel byte needs no chat
  // lock: it is freed, or the caller's line stays refused until the setup runs.
  if (x.ownChannel != 0) {
    releaseChannel(door, x.ownChannel);
    x.ownChannel = 0;
  }
}

}  // namespace

void exitDoor(Door& door) {
  SessionState& s = door.session;
  // A failure on the way out must not start the way out again.
  if (s.leaving) throw DoorExit{errorlevel(door)};
  s.leaving = true;

  if (!carrierPresent(door)) {
    writeLog(door, "Carrier was dropped by user");
  } else {
    s.spyMode = false;
    if (!s.userToken.empty()) writeLog(door, "User left Gabbler");
  }
  if (!s.abruptExit) {
    clearScreen(door);
    printLine(door, std::string("Gabbler ") + versionText + " returning to " + door.config.bbsName);
    s.lastActivityTick = door.os.clock->ticks();
    for (int i = 0; i < 4; ++i) idle(door);
    if (s.localView) {
      door.os.console->showCursor(true);
      door.os.console->refresh();
    }
  }
  // The caller's data first: nothing after this may keep it from the BBS.
  writeBackUserRecord(door);
  stopTune(door);  // the speaker is never left sounding
  if (door.paging.userPaged) {
    door.os.files->remove(door.config.tempDir + "SYSOPTSR.YEL");
    if (door.config.flashLockLeds == 1) keepLockLeds(door);
  }
  updateStatistics(door);
  if (remoteAccessOrSuperBbs(door.config) && !s.userDoesFile.empty())
    door.os.files->remove(s.userDoesFile);
  releaseChat(door);
  closeComm(door);
  throw DoorExit{errorlevel(door)};
}

}  // namespace gabbler
