#include "door/download/selection.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "common/text.hpp"
#include "door/download/areas.hpp"
#include "door/download/download_paths.hpp"
#include "door/download/tag_file.hpp"
#include "door/download/text_lines.hpp"
#include "door/exchange/events.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/line.hpp"
#include "door/session/chat_control_files.hpp"
#include "door/session/log.hpp"
#include "door/session/numbers.hpp"
#include "door/session/time_check.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr size_t mostFileSpecs = 8;

// One search: the open list file and what it has told the caller so far.
struct Search {
  Handle list = noHandle;
  std::string filesCtl;        // the BBS's FILES.CTL, "" when it has none
  bool skipMessageShown = false;  // one limit message per area
  bool ended = false;          // the time limit, the file maximum or a failed write
};

int32_t addBytes(int32_t total, int64_t size) {
  return saturate<int32_t>(int64_t(total) + size);
}

void skipMessage(Door& door, Search& search, const std::string& text) {
  if (search.skipMessageShown) return;
  search.skipMessageShown = true;
  showStatus(door, text);
}

// The file's line in FILES.CTL: the first line that begins with the key (the directory and
// the name, without a drive part) followed by a blank or its end. `markers` is the rest of
// that line in capitals, so that a directory named ".../FREE/" is no marker.
bool filesCtlMarkers(Door& door, const Search& search, const std::string& key,
                     std::string& markers) {
  const auto withoutDrive = [](const std::string& s) {
    return s.size() >= 2 && s[1] == ':' ? s.substr(2) : s;
  };
  const std::string wanted = upper(withoutDrive(key));
  bool found = false;
  readTextLines(*door.os.files, search.filesCtl, Share::denyNone, [&](const std::string& raw) {
    const std::string line = withoutDrive(trim(upper(raw)));
    if (!startsWith(line, wanted)) return true;
    if (line.size() > wanted.size() && line[wanted.size()] != ' ') return true;
    markers = line.substr(wanted.size());
    found = true;
    return false;
  });
  return found;
}

bool writeListEntry(Door& door, Search& search, const std::string& directory,
                    const std::string& name, const DownloadArea& markers) {
  const auto flag = [](bool on) { return std::string(on ? "1 " : "0 ") + "\r\n"; };
  const std::string entry = name + "\r\n" + directory + "\r\n" + flag(markers.noKbRatio) +
                            flag(markers.noFileRatio) + flag(markers.noDailyLimit);
  return door.os.files->write(search.list, 0, entry.data(), entry.size()) == dosError::none;
}

// Adds one file tentatively and keeps it when the limits and FILES.CTL allow it; sets
// search.ended when the search is to end.
void addSelectedFile(Door& door, Search& search, const std::string& directory,
                     const std::string& name, int64_t size, const DownloadArea& area) {
  SessionState& s = door.session;
  TransferState& t = door.transfer;
  ++t.selectedCount;
  t.selectedBytes = addBytes(t.selectedBytes, size);
  if (area.noDailyLimit) t.freeDailyBytes = addBytes(t.freeDailyBytes, size);
  if (area.noKbRatio) t.freeKbRatioBytes = addBytes(t.freeKbRatioBytes, size);
  if (area.noFileRatio) ++t.freeFileRatioCount;
  bool accepted = true;
  const bool limited = s.securityLevel < door.config.sysopLevel;
  const int64_t selected = t.selectedBytes;
  if (limited && s.dailyKbLimit != -1 && !area.noDailyLimit &&
      (selected - t.freeDailyBytes) / 1024 > int64_t(s.dailyKbLimit) - s.kbToday) {
    accepted = false;
    skipMessage(door, search, "Skipping files because of daily download limit");
  } else if (t.selectedCount >= t.maxFilesPerTransfer) {
    search.ended = true;
    showStatus(door, "GBP Session-filemax reached, starting Xfer");
  } else if (s.commSpeed > 0 &&
             // A speed below 10 bps still moves a byte a second, and never divides by 0.
             selected / std::max<int64_t>(s.commSpeed / 10, 1) > s.timeLeft) {
    accepted = false;
    search.ended = true;
    showStatus(door, t.selectedCount == 1 ? "Not enough time left to Xfer " + name
                                          : "MaxKB in remaining time reached, starting Xfer");
  } else {
    bool refused = false;
    if (door.settings.useKbRatio && limited) {
      refused = s.uploadKb == 0 ? !area.noKbRatio
                                : ((selected - t.freeKbRatioBytes) / 1024 + s.downloadKb) /
                                          s.uploadKb >
                                      s.kbRatio;
      if (refused) skipMessage(door, search, "Skipping files because of your KB-Ratio");
    }
    if (!refused && door.settings.useFileRatio && limited) {
      refused = s.uploadsCount == 0
                    ? !area.noFileRatio
                    : (int64_t(t.selectedCount) + s.downloadsCount - t.freeFileRatioCount) /
                              s.uploadsCount >
                          s.fileRatio;
      if (refused) skipMessage(door, search, "Skipping files because of your File-Ratio");
    }
    accepted = !refused;
  }

  DownloadArea markers = area;
  std::string line;
  if (!search.filesCtl.empty() && filesCtlMarkers(door, search, directory + name, line)) {
    if (line.find("/PWD") != std::string::npos) {
      accepted = false;
      showStatus(door, name + " is password protected");
    } else if (line.find("/FREE") != std::string::npos) {
      accepted = true;
      markers.noDailyLimit = markers.noFileRatio = markers.noKbRatio = true;
    }
  }

  if (accepted && !writeListEntry(door, search, directory, name, markers)) {
    writeLog(door, "Error writing " + selectionListPath(door));
    accepted = false;
    search.ended = true;
  }
  if (accepted) {
    showStatus(door, "File #" + decimal(t.selectedCount) + "  [" + area.areaName + "]  " + name);
    return;
  }
  --t.selectedCount;
  t.selectedBytes = addBytes(t.selectedBytes, -size);
  if (area.noDailyLimit) t.freeDailyBytes = addBytes(t.freeDailyBytes, -size);
  if (area.noKbRatio) t.freeKbRatioBytes = addBytes(t.freeKbRatioBytes, -size);
  if (area.noFileRatio) --t.freeFileRatioCount;
}

// The file names of the list file `listFile` that match `pattern` (first words, in
// capitals).
std::set<std::string> listedNames(Door& door, const std::string& listFile,
                                  const std::string& pattern) {
  std::set<std::string> names;
  readTextLines(*door.os.files, listFile, Share::denyNone, [&](const std::string& line) {
    const std::string first = upper(line.substr(0, line.find(' ')));
    if (!first.empty() && dosWildcardMatch(pattern, first)) names.insert(first);
    return true;
  });
  return names;
}

// A name that can stand on a line of the list file: a control character (an uploader may
// put CR or LF into a Linux file name) would split it and make the transfer read other lines.
bool listableName(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
  });
}

// The name part of a path.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Searches one area for every name still wanted.
void searchArea(Door& door, Search& search, const DownloadArea& area,
                const std::string& listFile) {
  Files& files = *door.os.files;
  std::vector<std::string>& wantedNames = door.transfer.fileSpecs;
  const std::string directory = withSlash(resolvePath(files, area.areaPath));
  for (std::string& wanted : wantedNames) {
    if (wanted.empty()) continue;
    const bool pattern = wanted.find_first_of("?*") != std::string::npos;
    std::set<std::string> listed;
    if (!listFile.empty()) listed = listedNames(door, listFile, wanted);
    bool had = false;
    for (const std::string& path : files.find(directory + wanted)) {
      const std::string name = baseName(path);
      if (!listFile.empty() && listed.count(upper(name)) == 0) continue;
      if (!listableName(name) || !insideDirectory(files, path, directory)) continue;
      had = true;
      addSelectedFile(door, search, directory, name, files.fileSize(path), area);
      if (search.ended) return;
    }
    if (had && !pattern) wanted.clear();
  }
}

// ESC before an area ends the search: the sysop's key in a local session, the caller's
// otherwise.
bool interrupted(Door& door) {
  std::string key;
  if (door.session.localMode) {
    key = door.os.console->readKey();
  } else if (inputAvailable(door)) {
    key = readCallerKey(door);
  }
  return key.size() == 1 && key[0] == escapeKey;
}

bool areaUsable(Door& door, const DownloadArea& area, std::string& listFile) {
  SessionState& s = door.session;
  if (area.areaPath.empty() || area.areaLevel > s.securityLevel) return false;
  if (door.config.checkFileFlags == 1 && s.securityLevel < door.config.sysopLevel &&
      !checkFlags(door, area.areaFlags, s.userFlags))
    return false;
  if (!door.settings.downloadAllowed) return false;
  listFile.clear();
  if (area.listFile.empty()) return true;
  listFile = resolvePath(*door.os.files, area.listFile);
  return door.os.files->fileExists(listFile);
}

void searchAreas(Door& door, Search& search) {
  SessionState& s = door.session;
  TransferState& t = door.transfer;
  const std::string path = resolvePath(*door.os.files, door.config.filesControlPath);
  readTextLines(*door.os.files, path, Share::denyNone, [&](const std::string& line) {
    if (interrupted(door)) {
      showStatus(door, "Filesearch interrupted");
      t.selectedCount = -1;
      return false;
    }
    const DownloadArea area = parseAreaLine(line, door.config.checkFileFlags == 1);
    std::string listFile;
    if (!areaUsable(door, area, listFile)) return true;
    pollEvents(door);
    checkTimeAndSemaphores(door);
    if (s.exitRequested) return false;
    search.skipMessageShown = false;
    searchArea(door, search, area, listFile);
    return !search.ended && !s.exitRequested;
  });
}

// A sysop at his own console may name one file anywhere: the first file matching it.
void selectSysopPath(Door& door, Search& search, const std::string& text) {
  Files& files = *door.os.files;
  const std::string path = resolvePath(files, trim(text));
  const std::vector<std::string> found = files.find(path);
  if (found.empty()) {
    showStatus(door, "File not found");
    return;
  }
  const std::string& file = found.front();
  const size_t slash = file.rfind('/');
  addSelectedFile(door, search, file.substr(0, slash + 1), file.substr(slash + 1),
                  files.fileSize(file), DownloadArea{});
}

}  // namespace

std::string selectionListPath(const Door& door) {
  return withSlash(door.config.tempDir) + "GBDOWNLD." + decimal(door.session.lineNumber);
}

std::vector<std::string> splitFileNames(const std::string& text) {
  std::vector<std::string> names;
  std::string rest = trim(upper(text));
  while (names.size() < mostFileSpecs && !rest.empty()) {
    const size_t blank = rest.find(' ');
    names.push_back(rest.substr(0, blank));
    if (blank == std::string::npos) break;
    rest = trimLeft(rest.substr(blank));
    if (rest.find('.') == std::string::npos) break;
  }
  return names;
}

void searchFiles(Door& door, const std::string& text) {
  SessionState& s = door.session;
  TransferState& t = door.transfer;
  Files& files = *door.os.files;
  t.selectedCount = 0;
  t.selectedBytes = 0;
  t.freeDailyBytes = t.freeKbRatioBytes = t.freeFileRatioCount = 0;
  t.fileSpecs.clear();
  Search search;
  const std::string listPath = selectionListPath(door);
  if (files.open(listPath, Access::write, Share::denyWrite, createFile | truncateFile | appendOnly,
                 search.list) != dosError::none) {
    writeLog(door, "Error creating " + listPath);
    showStatus(door, "Error creating " + listPath);
    t.selectedCount = -1;
    return;
  }
  if (remoteAccessOrSuperBbs(door.config)) {
    const std::string filesCtl = files.resolve(s.bbsEnvDir + "FILES.CTL");
    if (files.fileExists(filesCtl)) search.filesCtl = filesCtl;
  }

  // Only the sysop at his own console may name a path: a remote caller at sysop level could
  // be anyone who has that level, so his paths go through the areas (and find nothing).
  if (s.securityLevel >= door.config.sysopLevel && sysopAtOwnConsole(door) &&
      text.find('/') != std::string::npos) {
    selectSysopPath(door, search, text);
    files.close(search.list);
    return;
  }

  std::string status;
  if (t.tagCount >= 1) {
    t.fileSpecs = taggedNames(door, mostFileSpecs);
    status = "Searching for tagged files...[" + decimal(t.tagCount) + " tagged]";
    t.tagCount = 0;
    t.selectionFromTagFile = true;
  } else {
    t.fileSpecs = splitFileNames(text);
    status = "Searching for requested files...";
    t.selectionFromTagFile = false;
  }
  // A name that would leave the area selects nothing.
  for (std::string& wanted : t.fileSpecs)
    if (!nameStaysInArea(wanted)) wanted.clear();
  showStatus(door, status);
  if (std::any_of(t.fileSpecs.begin(), t.fileSpecs.end(),
                  [](const std::string& wanted) { return !wanted.empty(); }))
    searchAreas(door, search);
  files.close(search.list);
}

void reportSelection(Door& door) {
  TransferState& t = door.transfer;
  if (t.selectedCount < 0) return;
  if (t.selectedCount == 0) {
    showStatus(door, "No matching files found");
    return;
  }
  t.fileCount = t.selectedCount;
  t.currentFileNumber = 1;
  t.startNextFile = true;
  t.frameArrived = true;
  t.downloading = true;
  const std::string text = "Selected " + decimal(t.selectedCount) + " file(s), " +
                           decimal((int64_t(t.selectedBytes) + 512) / 1024) + " Kb";
  showLocal(door, text);
  showStatus(door, text + "  [ESC-I for Info]");
}

}  // namespace gabbler
