// The input poll: every key of the door enters here.
#include "door/screen/input.hpp"

#include "common/ticks.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/paging/page.hpp"
#include "door/paging/tune.hpp"
#include "door/screen/macros.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/ending.hpp"
#include "door/session/idle.hpp"
#include "door/session/other_lines.hpp"
#include "door/session/sysop_keys.hpp"
#include "door/session/time_check.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"

namespace gabbler {

namespace {

constexpr int32_t timeCheckTicks = 180;
constexpr int sysopColour = 15;
constexpr int callerColour = 3;

bool extended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

// The local key: from a replacement being played first, else the keyboard.
struct LocalKey {
  std::string key;
  bool fromMacro = false;
};

LocalKey readLocalKey(Door& door) {
  if (door.macros.playing) return {nextMacroKey(door), true};
  return {door.os.console->readKey(), false};
}

// A key that counts is watched by the macros; the expansion may consume it.
void watchForMacro(Door& door, std::string& key) {
  if (door.config.macrosEnabled == 1 && !door.macros.playing && !key.empty() &&
      matchMacro(door, key))
    key.clear();
}

// Who types into the caller's window changes (the sysop takes it over, the caller takes
// it back): its colour, and a line end so that the other typist starts on a new row.
bool windowOwnerMayChange(const Door& door) {
  return !door.input.lineInputActive && !door.input.menuBarShown &&
         door.windows.chatScreenUp && door.chat.memberCount > 0;
}

void switchTypist(Door& door, bool sysop) {
  const int own = door.chat.memberCount;
  MemberEntry& window = door.chat.members[size_t(own - 1)];
  const bool ascii = asciiMode(door.terminal);
  window.windowColour = int16_t(sysop ? sysopColour : callerColour);
  door.input.sysopTyping = sysop;
  door.windows.labelsOff = ascii;
  setColour(door, window.windowColour);
  if (window.windowColumn > 1) {
    writeTypedChar(door, "\r");
    putChar(door, own, enterKey);
  } else if (ascii) {
    sendString(door, "\r\n");
  }
  if (ascii) sendLine(door, sysop ? "[SYSOP]" : "[YOU]");
  door.windows.labelsOff = false;
}

// Local session: the keyboard (or a macro) is the caller.
std::string pollLocal(Door& door) {
  const LocalKey local = readLocalKey(door);
  std::string key = local.key;
  if (!local.fromMacro) watchForMacro(door, key);
  if (extended(key)) {
    sysopKey(door, key);
    key.clear();
  }
  return key;
}

// Remote session with nothing waiting on the line: the sysop's keyboard, or a macro.
std::string pollSysopKeyboard(Door& door) {
  const SessionState& s = door.session;
  const LocalKey local = readLocalKey(door);
  if (local.key.empty()) return {};
  if (extended(local.key)) {
    std::string key = local.key;
    if (!local.fromMacro) watchForMacro(door, key);
    if (extended(key)) sysopKey(door, key);
    return {};
  }
  if (local.fromMacro) return local.key;
  // The sysop's typing counts only while he sees the chat.
  if (!s.localView || !s.sysopConsole) return {};
  if (!door.input.sysopTyping && windowOwnerMayChange(door)) switchTypist(door, true);
  answerPage(door);  // any plain local key answers a waiting page
  std::string key = local.key;
  watchForMacro(door, key);
  return key;
}

// Remote session with a byte waiting on the line.
std::string pollLine(Door& door) {
  std::string key = readCallerKey(door);
  // Line noise (bytes 0 to 7) goes at once, however much of it waits: a byte left for the
  // next poll would cost a clock tick, so a burst of it would hold the caller's keys back.
  for (int drained = 0; !key.empty() && static_cast<unsigned char>(key[0]) < 8 && drained < 65536 &&
                        inputAvailable(door);
       ++drained)
    key = readCallerKey(door);
  if (key.empty()) return {};
  const auto code = static_cast<unsigned char>(key[0]);
  if (door.input.sysopTyping && windowOwnerMayChange(door)) switchTypist(door, false);
  if (code < 8) return {};
  watchForMacro(door, key);
  return key;
}

}  // namespace

bool inZone(const Door& door, int zoneNumber, int code) {
  int below = 0, above = 0;
  switch (zoneNumber) {
    case zone::general:
    case zone::text: below = 31, above = 128; break;
    case zone::digits: below = 47, above = 58; break;
    case 4: below = door.config.charZone1Below, above = door.config.charZone1Above; break;
    case 5: below = door.config.charZone2Below, above = door.config.charZone2Above; break;
    default: return false;
  }
  return code > below && code < above;
}

std::string pollInput(Door& door) {
  SessionState& s = door.session;
  InputState& in = door.input;
  std::string key;
  const int32_t now = door.os.clock->ticks();
  if (ticksPassed(in.lastTimeCheck, now, timeCheckTicks)) {
    checkTimeAndSemaphores(door);
    in.lastTimeCheck = now;
    if (s.screensDiffer || !s.localView) drawLocalStatusBar(door);
    // The key that closes a message answers the viewer: it shows the caller is there, but
    // it is not typed into the chat (an ENTER would be a blank line, an ESC the menu).
    if (s.messageWaiting && !showTextFile(door, s.waitingMessageFile).empty()) s.lastActivityTick = now;
  } else {
    // The line dropped (or, in any session, a hang-up or shutdown signal came): the same
    // reason wherever it is found, so the others read " has hung up".
    if (!carrierPresent(door)) {
      s.exitRequested = true;
      s.exitReason = ExitReason::carrierLost;
    }
    if (typedTextBacklogged(door))
      idle(door);  // the others read what waits before more keys are taken
    else if (s.localMode)
      key = pollLocal(door);
    else if (!inputAvailable(door) || door.macros.playing)
      key = pollSysopKeyboard(door);
    else
      key = pollLine(door);
  }
  if (!key.empty()) s.lastActivityTick = now;
  if (key.empty()) playTuneStep(door);
  if (s.exitRequested) endSession(door);
  return key;
}

}  // namespace gabbler
