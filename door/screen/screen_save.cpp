// The local screen kept in a file while the sysop's shell has the console.
#include "door/screen/screen_save.hpp"

#include <vector>

#include "common/text.hpp"
#include "door/screen/status.hpp"
#include "door/screen/windows.hpp"
#include "door/session/log.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

namespace gabbler {

using namespace platform;

namespace {

// One file per save not yet restored, so nested shells never share one.
std::string saveFileName(const Door& door, int saveNumber) {
  return door.config.tempDir + "SCR" + decimal(saveNumber) + "TMP." +
         decimal(door.session.lineNumber);
}

// Character and attribute of every cell, row by row: what the screen memory held.
std::string encodeCells(const std::vector<Cell>& cells) {
  std::string bytes;
  bytes.reserve(cells.size() * 2);
  for (const Cell& c : cells) {
    bytes += char(c.ch);
    bytes += char(c.attr);
  }
  return bytes;
}

bool writeSaveFile(Files& files, const std::string& path, const std::string& bytes) {
  Handle h = noHandle;
  if (files.open(path, Access::write, Share::denyAll, createFile | truncateFile, h) !=
      dosError::none)
    return false;
  const bool written = files.write(h, 0, bytes.data(), bytes.size()) == dosError::none;
  files.close(h);
  return written;
}

}  // namespace

void saveLocalScreen(Door& door) {
  WindowState& w = door.windows;
  Console& console = *door.os.console;
  ++w.screenSaves;
  w.savedCursors.emplace_back(console.cursorRow(), console.cursorColumn());
  const std::string name = saveFileName(door, w.screenSaves);
  if (!writeSaveFile(*door.os.files, name, encodeCells(console.snapshot()))) {
    const std::string text = "Error saving screen to " + name;
    writeLog(door, text);
    showStatus(door, text);
  }
}

void restoreLocalScreen(Door& door) {
  WindowState& w = door.windows;
  Console& console = *door.os.console;
  if (w.screenSaves <= 0) return;
  const std::string name = saveFileName(door, w.screenSaves);
  std::string bytes;
  if (readWholeFile(*door.os.files, name, bytes) == dosError::none) {
    // What the file holds goes back cell by cell; a screen that changed size meanwhile
    // keeps the rest as it is.
    std::vector<Cell> cells = console.snapshot();
    for (size_t i = 0; i < cells.size() && 2 * i + 1 < bytes.size(); ++i)
      cells[i] = Cell{uint8_t(bytes[2 * i]), uint8_t(bytes[2 * i + 1])};
    console.restore(cells);
  }
  if (door.os.files->remove(name) != dosError::none) {
    console.clear();
    writeLog(door, "Error restoring screen from " + name);
  }
  --w.screenSaves;
  if (!w.savedCursors.empty()) {
    console.setCursor(w.savedCursors.back().first, w.savedCursors.back().second);
    w.savedCursors.pop_back();
  }
  console.showCursor(false);
}

}  // namespace gabbler
