// The setup's macro table and GABBLER.MCD.
#include "common/macro_file.hpp"
#include "common/text.hpp"
#include "platform/console.hpp"
#include "setup/macro_editor.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

const std::string notValidText = std::string(1, bullet) + " Not a valid macrofile, please delete it";

// A damaged file: a new set, or the setup ends with the file untouched.
void offerNewSet(Setup& s) {
  // Nobody can answer the question without an interactive console. The code relies on endSetup not
  // returning, both here and after "N" below.
  if (!s.os.interactive) {
    printMessage(s, notValidText);
    endSetup(1);
  }
  drawPageFrame(s);
  gotoPosition(s, 10, 3);
  writeText(s, notValidText);
  gotoPosition(s, 12, 3);
  writeText(s, "Start a new, empty set of macros (Y/N)? ");
  showStatusLine(s, "Y: new set, written over the damaged file when saved; N: leave GBSETUP");
  while (true) {
    const std::string key = upper(waitKey(s));
    if (key == "Y") {
      // Drops whatever the failed read left in the table, so the new set starts empty.
      s.macros.clear();
      return;
    }
    if (key == "N" || key == "\x1b") {
      printMessage(s, notValidText);
      endSetup(1);
    }
  }
}

}  // namespace

void readMacros(Setup& s) {
  showStatusLine(s, "Reading macro's in " + s.homeDir + macroFileName);
  int error = 0;
  // Each result other than ok leads to the same question, whatever the cause; on return the table
  // is either read or empty.
  if (readMacroFile(*s.os.files, s.homeDir, s.macros, error) != MacroFileProblem::ok) offerNewSet(s);
}

void sortMacroTable(Setup& s) {
  // Fewer than two macros are in order already, so no status line appears either.
  if (s.macros.size() < 2) return;
  showStatusLine(s, "Sorting " + decimal(int64_t(s.macros.size())) + " macro's");
  sortMacros(s.macros);
  s.os.console->write(24, 70, "100%", attribute(s.screen.foreground, colour::cyan));
}

void writeMacros(Setup& s) {
  sortMacroTable(s);
  showStatusLine(s, "Calculating total size of macro's");
  const std::string path = s.homeDir + macroFileName;
  showStatusLine(s, "Writing macro's to " + path);
  // A failed write is only reported: the caller gets no result, and the macros remain in the
  // table. The wait keeps the message on screen until a key is pressed.
  if (writeMacroFile(*s.os.files, s.homeDir, s.macros) != 0) {
    showStatusLine(s, "Unable to write " + path + ", press any key");
    waitKey(s);
  }
}

}  // namespace gabbler
