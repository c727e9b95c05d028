// Session entry: greeting, the caller's activity for the BBS, the ASCII offer, then the
// chat cycles.
#include "door/session/session.hpp"

#include "door/download/download_command.hpp"
#include "door/download/tag_file.hpp"
#include "door/screen/input.hpp"
#include "door/screen/terminal.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/exit.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

// The line the BBS and the other lines show as the caller's activity.
void writeUserDoesFile(Door& door) {
  using namespace platform;
  const std::string& path = door.session.userDoesFile;
  // An empty path means no activity file is wanted; a failed open is passed over as well, so the
  // session starts either way.
  if (path.empty()) return;
  Handle h = noHandle;
  // Truncating drops the previous text, so a shorter line leaves no tail of a longer one behind.
  if (door.os.files->open(path, Access::write, Share::denyWrite, createFile | truncateFile, h) != 0)
    return;
  const std::string line = door.config.userDoesText + "\r\n";
  door.os.files->write(h, 0, line.data(), line.size());
  door.os.files->close(h);
}

void offerColourModes(Door& door) {
  clearScreen(door);
  printLine(door, "Your terminalmode is ascii. Gabbler cannot use split-screens,");
  printLine(door, "colors and various other functions. Please use GBP, a free external");
  printLine(door, "protocol that enables Avatar terminal mode and downloading during");
  printLine(door, "chats, or turn Ansi or Avatar on and choose to use it now.");
  printLine(door, "[V] Avatar (recommended)  [A] Ansi  [ENTER] Continue in Ascii-mode");
  const std::string key = waitKey(door);
  // Any other key, not just ENTER, keeps ASCII mode.
  if (key != "V" && key != "A") return;
  door.session.terminalMode = key == "V" ? TerminalMode::avatar : TerminalMode::ansi;
  // The screen code speaks the mode taken over here; setting terminalMode alone would not switch
  // it.
  announceTerminalMode(door);
}

}  // namespace

void runSession(Door& door) {
  SessionState& s = door.session;
  // Done before the greeting, so stale input is dropped without losing a reply to the greeting.
  purgeInput(door);
  sendString(door, gbpHello);
  if (remoteAccessOrSuperBbs(door.config)) writeUserDoesFile(door);
  // Comes before the clear below, which then already runs in the mode the caller chose.
  if (s.terminalMode == TerminalMode::ascii && !s.asciiPromptOff && !s.localMode) offerColourModes(door);
  clearScreen(door);
  if (s.notAllowed) {
    printLine(door, "You are not allowed to enter Gabbler!");
    printLine(door, "Press any key");
    waitKey(door);
    // Does not return, so a refused caller never reaches the tag file check or a chat cycle.
    exitDoor(door);
  }
  if (remoteAccessOrSuperBbs(door.config)) checkTagFile(door);
  while (true) chatCycle(door);
}

}  // namespace gabbler
