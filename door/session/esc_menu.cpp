// The ESC menu: the command dispatch of the chat.
#include <string_view>

#include "common/ticks.hpp"
#include "door/download/download_command.hpp"
#include "door/download/gbp_session.hpp"
#include "door/exchange/chat_settings.hpp"
#include "door/exchange/one_liner_send.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/msgbase/save_message.hpp"
#include "door/paging/page.hpp"
#include "door/screen/input.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/screen/status.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "door/session/other_lines.hpp"
#include "door/session/session.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

namespace level {
constexpr int16_t main = 0;
constexpr int16_t messages = 1;
constexpr int16_t window = 2;
constexpr int16_t settings = 3;
}  // namespace level

// The keys each level knows; a key of another level does nothing (no message).
constexpr std::string_view levelKeys[] = {"VCPA?IDMWLQ", "OS", "RE", "TN"};

bool knownAtSomeLevel(char key) {
  for (std::string_view keys : levelKeys)
    if (keys.find(key) != std::string_view::npos) return true;
  return false;
}

// ESC W E: the others' copies of the window are cleared through the text stream, the
// own one here; an ASCII terminal gets a form feed.
void emptyOwnWindow(Door& door) {
  writeTypedChar(door, "\f");
  clearWindow(door, ownWindow(door));
  if (asciiMode(door.terminal)) sendString(door, "\f");
}

// How long the rest of a cursor key may lag behind its "[" on the line.
constexpr int32_t cursorKeyRestTicks = 4;

// A remote terminal's cursor key is ESC "[", parameters (digits, ";") and a final letter.
// ESC opened the menu and "[" was refused; the rest is taken off the line here, or its
// letter would be typed into the chat once the menu closes.
void dropRestOfCursorKey(Door& door) {
  const int32_t start = door.os.clock->ticks();
  while (!door.session.exitRequested) {
    if (!inputAvailable(door)) {
      if (ticksPassed(start, door.os.clock->ticks(), cursorKeyRestTicks)) return;
      idle(door);
      continue;
    }
    const std::string rest = readCallerKey(door);
    if (rest.empty()) return;
    const auto b = static_cast<unsigned char>(rest[0]);
    if (b < 0x30 || b > 0x3F) return;  // the final byte (or whatever ends the sequence)
  }
}

enum class Outcome { stay, leave };

Outcome mainCommand(Door& door, char key) {
  SessionState& s = door.session;
  switch (key) {
    case 'V':
      viewOtherLines(door);
      redrawScreen(door);
      break;
    case 'C': cancelDownload(door); break;
    case 'P':
      if (door.config.pagingAllowed == 1) {
        pageSysop(door);
        ++s.pagesMade;
      }
      break;
    case 'A': s.menuLevel = level::settings; break;
    case '?':
      showTextFile(door, s.homeDir + "CHATINFO.TXT");
      break;
    case 'I':
      showInfo(door);
      waitKey(door);
      break;
    case 'D': askDownload(door); break;
    case 'M': s.menuLevel = level::messages; break;
    case 'W': s.menuLevel = level::window; break;
    case 'L':
    case 'Q': return Outcome::leave;
    default: break;
  }
  return Outcome::stay;
}

void submenuCommand(Door& door, int16_t menuLevel, char key) {
  SessionState& s = door.session;
  const auto done = [&] { s.menuLevel = level::main; };
  if (menuLevel == level::messages && key == 'O') {
    preparePrompt(door);
    sendOneLiner(door);
    done();
  } else if (menuLevel == level::messages && key == 'S') {
    saveWindowAsMessage(door);
    done();
  } else if (menuLevel == level::window && key == 'R') {
    redrawScreen(door);
    done();
  } else if (menuLevel == level::window && key == 'E') {
    emptyOwnWindow(door);
    done();
  } else if (menuLevel == level::settings && key == 'T') {
    togglePrivate(door);
    done();
  } else if (menuLevel == level::settings && key == 'N') {
    changeSubject(door);
    done();
  }
}

// One key of the menu at the current level.
Outcome menuKey(Door& door, const std::string& typed) {
  SessionState& s = door.session;
  if (typed.size() != 1) return Outcome::stay;
  const char key = typed[0];
  const int16_t menuLevel = s.menuLevel;
  const std::string_view ownKeys = levelKeys[menuLevel];
  if (ownKeys.find(key) != std::string_view::npos) {
    if (menuLevel == level::main) return mainCommand(door, key);
    submenuCommand(door, menuLevel, key);
    return Outcome::stay;
  }
  if (knownAtSomeLevel(key)) return Outcome::stay;
  if (key == escapeKey) {
    s.menuLevel = level::main;
  } else if (key == '[' && !s.localMode) {
    // The rest of an ANSI cursor key whose ESC opened the menu.
    dropRestOfCursorKey(door);
    showStatus(door, "Cursorkeys not allowed, use (back)space instead");
  } else if (static_cast<unsigned char>(key) > 27) {
    showStatus(door, "> " + typed + " < is not a valid menuchoice");
  }
  return Outcome::stay;
}

}  // namespace

bool escMenu(Door& door) {
  SessionState& s = door.session;
  s.menuLevel = level::main;
  do {
    showMenuBar(door);
    const std::string key = waitKey(door);
    if (s.exitRequested) break;
    if (menuKey(door, key) == Outcome::leave) return true;
  } while (s.menuLevel != level::main && !s.exitRequested);
  removeMenuBar(door);
  return false;
}

}  // namespace gabbler
