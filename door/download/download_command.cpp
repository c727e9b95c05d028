/*
 * Turns a request for files into a selection for the transfer. Three ways in lead to the same pair
 * of calls, searchFiles and then reportSelection: names typed by the caller, tagged files in a
 * local session, and tagged files once GBP has connected. The local ways first need a target
 * directory, which is kept in door.transfer, while a remote session is never asked for one. A
 * transfer under way or downloads switched off stops each of them before the search.
 */
#include "door/download/download_command.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/download/download_paths.hpp"
#include "door/download/selection.hpp"
#include "door/download/tag_file.hpp"
#include "door/screen/input.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

constexpr int fileNamesLength = 57;
constexpr int directoryLength = 52;
constexpr int outsideChatRow = 5;

}  // namespace

std::string downloadInfoLine(const Door& door) {
  const SessionState& s = door.session;
  if (s.securityLevel >= door.config.sysopLevel)
    return "No limits at Sysoplevel, paths whithout! wildcards allowed";
  // With dailyKbLimit at -1, meaning no limit, this comes out as 0, so the tests below look for -1
  // themselves.
  const int64_t left = std::max<int64_t>(int64_t(s.dailyKbLimit) - s.kbToday, 0);
  // Ten bits on the line carry one byte: at a speed of 19200 with 600 left, 1920 * 600 / 1024
  // gives 1125 KB.
  const int64_t inTime = int64_t(s.commSpeed / 10) * std::max(s.timeLeft, 0) / 1024;
  std::string line = "KB left today = " + decimal(left);
  if (!s.localMode && (inTime < left || s.dailyKbLimit == -1))
    line = "MaxKB in time left = " + decimal(inTime);
  else if (s.localMode && s.dailyKbLimit == -1)
    line = " No KB-limit";
  if (door.settings.useFileRatio) {
    // What the file-ratio test allows: uploads times the ratio, less what was downloaded.
    const int64_t files =
        s.uploadsCount == 0
            ? 0
            : std::max<int64_t>(int64_t(s.uploadsCount) * s.fileRatio - s.downloadsCount, 0);
    line += ", MaxFiles = " + decimal(files);
  }
  return line;
}

bool askTargetDirectory(Door& door, int row) {
  // Naming a directory of the machine is the sysop's alone.
  if (!sysopAtOwnConsole(door)) return false;
  std::string answer = trim(readLine(door, "Directory to put them in : ", directoryLength,
                                     zone::general, row));
  if (door.session.exitRequested) return false;
  // An empty answer is the bare root of the DOS original, refused the same way.
  answer = withSlash(answer.empty() ? "/" : answer);
  if (answer == "/" || answer == "\\/") {
    showStatus(door, "Invalid directory specified");
    return false;
  }
  const std::string directory = withSlash(resolvePath(*door.os.files, answer));
  if (!door.os.files->directoryExists(directory)) {
    showStatus(door, "Subdirectory not found");
    return false;
  }
  // Stored only after every check, so a refused answer leaves the earlier directory as it was.
  door.transfer.targetDirectory = directory;
  return true;
}

void askDownload(Door& door) {
  SessionState& s = door.session;
  TransferState& t = door.transfer;
  if (!door.settings.downloadAllowed) return;
  if (s.localMode && !s.sysopConsole) {
    // A local session on a caller's terminal has no GBP program and may not copy files.
    showStatus(door, "Downloading needs GBP, not available in a local session");
    return;
  }
  if (!s.localMode && !t.gbpConnected) {
    showStatus(door, "Start your Gabbler Protocol [GBP] first please");
    return;
  }
  if (t.downloading) {
    showStatus(door, "Busy downloading already, wait for transfers to finish");
    return;
  }
  showStatus(door, downloadInfoLine(door));
  preparePrompt(door);
  const int row = door.input.promptRow;
  const std::string answer =
      readLine(door, "File(s) to download : ", fileNamesLength, zone::general, row);
  if (s.exitRequested) return;
  // An empty answer has no dot either and ends here; otherwise searchFiles would get the empty
  // string that the tagged-file functions pass.
  if (answer.find('.') == std::string::npos) {
    showStatus(door, "Not a valid filename");
    return;
  }
  if (s.localMode && !askTargetDirectory(door, row)) return;
  searchFiles(door, answer);
  // Tested again because the prompts and the search have run since the first test.
  if (!door.settings.downloadAllowed) return;
  reportSelection(door);
}

void copyTaggedFilesLocally(Door& door) {
  TransferState& t = door.transfer;
  if (!door.settings.downloadAllowed || !sysopAtOwnConsole(door) || t.tagCount < 1 ||
      t.downloading)
    return;
  if (!askTargetDirectory(door, outsideChatRow)) return;
  // The empty name stands for the tagged files, of which there is at least one by now.
  searchFiles(door, "");
  reportSelection(door);
}

void selectTaggedFilesAtConnection(Door& door) {
  if (door.transfer.tagCount < 1 || !door.settings.downloadAllowed || door.transfer.downloading)
    return;
  terminalControl(door, control::clearScreen);
  searchFiles(door, "");
  terminalControl(door, control::clearScreen);
  reportSelection(door);
}

}  // namespace gabbler
