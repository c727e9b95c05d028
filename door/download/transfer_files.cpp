/*
 * Takes a download through its files one after another: finds each in the selection list, opens
 * it, sends its header, and at the end does the accounting and removes temporary files.
 * announceNextFile and fileDone form a loop through door.transfer: fileDone sets startNextFile,
 * and a later pumpTransfer step sees it and announces the next file, so a run of unusable files
 * does not nest calls. In between, the engine sends data from the open source handle. In local
 * mode it writes to localCopy instead, and setSourceStamp must run before fileDone, which forgets
 * the copy's path.
 */
#include "door/download/transfer_files.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "common/text.hpp"
#include "common/ticks.hpp"
#include "door/download/gbp_frame.hpp"
#include "door/download/selection.hpp"
#include "door/download/tag_file.hpp"
#include "door/download/transfer.hpp"
#include "door/paging/shell_command.hpp"
#include "door/screen/status.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/shell.hpp"

namespace gabbler {

using platform::Access;
using platform::Share;

namespace {

constexpr size_t copyChunk = 32 * 1024;

// A name from the list that could leave its directory is no file of the area.
bool plainFileName(const std::string& name) {
  // Control characters are refused as well: byte 1 separates the fields of the header, so a name
  // holding it would shift the size and the date.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

// A drive letter of copyDrives names a slow drive. On Linux the sysop maps a letter to the
// directory it stands for with GABBLER_DRIVE_<letter> (as GABBLER_COM<n> maps a port).
bool onCopyDrive(Door& door, const std::string& path) {
  // Blanks in the setting are skipped. A letter matches in two ways, both tried: as the path's own
  // drive letter in either case, or through the directory mapped to it.
  for (char letter : door.config.copyDrives) {
    if (letter == ' ') continue;
    const std::string l(1, char(std::toupper(static_cast<unsigned char>(letter))));
    if (path.size() > 1 && path[1] == ':' &&
        std::toupper(static_cast<unsigned char>(path[0])) == l[0])
      return true;
    const auto dir = door.os.environment->get("GABBLER_DRIVE_" + l);
    // The closing slash keeps the match to whole directory names: /mnt/cd must not claim a file
    // below /mnt/cdrom.
    if (dir && !dir->empty() && startsWith(path, withSlash(*dir))) return true;
  }
  return false;
}

// Copies the file into the temp directory under its own name; an existing copy with
// content is never overwritten.
bool copyToTemp(Door& door, const std::string& from, const std::string& to) {
  platform::Files& files = *door.os.files;
  // A missing or empty target goes on and is created or truncated below; one with content ends the
  // copy before anything is opened.
  if (files.fileSize(to) > 0) return false;
  platform::Handle in = platform::noHandle, out = platform::noHandle;
  if (files.open(from, Access::read, Share::denyWrite, platform::openExisting, in) != 0)
    return false;
  bool ok = files.open(to, Access::write, Share::denyAll,
                       platform::createFile | platform::truncateFile, out) == 0;
  std::string buffer(copyChunk, '\0');
  for (int64_t pos = 0; ok;) {
    size_t got = 0;
    if (files.read(in, pos, buffer.data(), buffer.size(), got) != 0) ok = false;
    if (!ok || got == 0) break;
    if (files.write(out, pos, buffer.data(), got) != 0) ok = false;
    pos += int64_t(got);
  }
  files.close(in);
  if (out != platform::noHandle) files.close(out);
  // Half a copy must not stay behind: its content would make the size test above refuse the next
  // attempt.
  if (!ok) files.remove(to);
  return ok;
}

// Builds the header's fields, each closed by byte 1, the last one included: name, size, time,
// date. Time and date are local; a negative `when` is sent as second 0 of 1970.
std::string headerPayload(const std::string& name, int64_t size, int64_t when) {
  std::tm tm{};
  const std::time_t t = when < 0 ? std::time_t(0) : std::time_t(when);
  localtime_r(&t, &tm);
  const std::string time = twoDigits(tm.tm_hour) + twoDigits(tm.tm_min) + twoDigits(tm.tm_sec);
  const std::string date = decimal(tm.tm_year + 1900) + twoDigits(tm.tm_mon + 1) + twoDigits(tm.tm_mday);
  const char sep = 1;
  return name + sep + decimal(size) + sep + time + sep + date + sep;
}

// SuperBBS keeps its own download log.
void writeSuperBbsLog(Door& door) {
  const TransferState& t = door.transfer;
  const platform::DateTime now = door.os.clock->now();
  const std::string stamp = twoDigits(now.day) + "-" + monthName(now.month) + "-" +
                            twoDigits(now.year % 100) + " " + twoDigits(now.hour) + ":" +
                            twoDigits(now.minute) + "  ";
  const std::string text = stamp + door.session.userToken + " :\r\n" + stamp + "Download-C " +
                           t.fileDirectory + t.fileName + "\r\n";
  platform::Handle h = platform::noHandle;
  const std::string path = withSlash(door.session.bbsEnvDir) + "SBBSDOWN.LOG";
  if (door.os.files->open(path, Access::write, Share::denyNone,
                          platform::createFile | platform::appendOnly, h) != 0)
    return;
  door.os.files->write(h, 0, text.data(), text.size());
  door.os.files->close(h);
}

// The handles are reset after closing, so a second call, or one after setSourceStamp has closed
// the copy, closes nothing twice.
void closeFiles(Door& door) {
  TransferState& t = door.transfer;
  if (t.source != platform::noHandle) door.os.files->close(t.source);
  if (t.localCopy != platform::noHandle) door.os.files->close(t.localCopy);
  t.source = t.localCopy = platform::noHandle;
}

}  // namespace

void announceNextFile(Door& door) {
  TransferState& t = door.transfer;
  platform::Files& files = *door.os.files;
  const std::string listPath = selectionListPath(door);
  std::string list;
  if (platform::readWholeFile(files, listPath, list) != 0) fatalError(door, "Unable to open " + listPath);
  const std::vector<std::string> lines = platform::splitLines(list);
  // Cleared before the first possible fileDone, which may set it again for the file after this
  // one; clearing it later would stop the list there.
  t.startNextFile = false;
  // A file takes five lines. With 5 already read, 10 must be there; a list of 9 ends the transfer,
  // and setting currentFileNumber to fileCount makes fileDone finish instead of asking for another
  // file.
  if (lines.size() < size_t(t.listLinesRead) + 5) {
    // The list holds fewer files than were selected: the transfer ends with it.
    t.currentFileNumber = t.fileCount;
    t.fileName.clear();
    fileDone(door, true);
    return;
  }
  const size_t at = size_t(t.listLinesRead);
  t.listLinesRead += 5;
  t.fileName = lines[at];
  t.fileDirectory = withSlash(lines[at + 1]);
  t.noKbRatio = startsWith(lines[at + 2], "1");
  t.noFileRatio = startsWith(lines[at + 3], "1");
  t.noDailyLimit = startsWith(lines[at + 4], "1");
  t.copyMade = false;
  t.bytesSent = 0;

  std::string path = files.resolve(t.fileDirectory + t.fileName);
  if (!plainFileName(t.fileName) || !files.fileExists(path)) {
    fileDone(door, true);
    writeLog(door, "Error opening " + t.fileDirectory + t.fileName);
    return;
  }
  // Taken before `path` may change to the temporary copy, so that the header and the local copy's
  // stamp carry the original's time.
  t.fileTime = files.fileTime(path);

  // A slow drive's file is copied first, and the banner goes on the copy; the header then
  // names the size of what is really sent.
  if (onCopyDrive(door, path)) {
    showStatus(door, t.fileName + " is being copied");
    const std::string copy = withSlash(door.config.tempDir) + t.fileName;
    if (!copyToTemp(door, path, copy)) {
      writeLog(door, "Error copying " + t.fileDirectory + t.fileName + " to current directory");
      fileDone(door, true);
      return;
    }
    t.copyMade = true;
    t.copyPath = copy;
    path = copy;
    const std::string& banner = door.config.bannerShellCommand;
    // Only the first *F is replaced by the file name, and a command without one is not run at all.
    // The file is opened after this, so its size includes what the command added.
    const size_t mark = banner.find("*F");
    if (mark != std::string::npos) {
      showStatus(door, "Attaching banner to " + t.fileName);
      // The file name may hold any character: it reaches the shell quoted.
      runShellCommand(door, banner.substr(0, mark) + platform::shellQuote(copy) +
                                banner.substr(mark + 2));
    }
  }

  // Window state of the previous file must go: readWindow adds the length of the blocks still held
  // to windowStart, so leftovers would make the first read skip data. For a caller, startFileData
  // sets it again with the offset asked for.
  t.bytesSent = 0;
  t.blockIndex = 0;
  t.endOfFile = false;
  t.windowNumber = 999;
  t.lastBlockIndex = 20;
  t.readNextWindow = true;
  t.windowStart = 0;
  t.windowBlocks.clear();
  t.blocksCounted = 0;

  if (files.open(path, Access::read, Share::denyWrite, platform::openExisting, t.source) != 0) {
    t.source = platform::noHandle;
    showStatus(door, "Error opening " + t.fileName);
    writeLog(door, "Error opening " + t.fileDirectory + t.fileName);
    fileDone(door, true);
    return;
  }
  // The header goes out under the type left by the last data frame; the type is then set back for
  // a next header that follows no data.
  sendFrame(door, t.headerFrameType, headerPayload(t.fileName, files.size(t.source), t.fileTime));
  t.headerFrameType = 19;

  // Locally nobody asks for the data, so fileInProgress is set here; for a caller startFileData
  // does it when the request comes.
  if (door.session.localMode) {
    t.fileInProgress = true;
    const std::string target = t.targetDirectory + t.fileName;
    if (files.fileExists(files.resolve(target))) {
      showStatus(door, t.fileName + " exists, skipped (no resume xfer in local mode)");
      t.alreadyHave = true;
      fileDone(door, true);
      return;
    }
    // A negative result does not stop the copy; if the disk then fills up, the failed write in
    // sendBlock ends the file.
    const int64_t free = files.freeSpace(t.targetDirectory);
    if (free >= 0 && free < files.size(t.source)) {
      writeLog(door, "Not enough space for " + t.fileName);
      showStatus(door, "Not enough space for " + t.fileName);
      fileDone(door, true);
      return;
    }
    if (files.open(target, Access::write, Share::denyAll, platform::createNew, t.localCopy) != 0) {
      t.localCopy = platform::noHandle;
      writeLog(door, "Error opening " + t.targetDirectory + t.fileName);
      showStatus(door, "Error opening " + t.fileName);
      fileDone(door, true);
      return;
    }
    // Set only once createNew has made the file. fileDone removes whatever this names after an
    // abort, so a file that was there before is never deleted.
    t.localCopyPath = target;
  }
  t.fileStartTicks = door.os.clock->ticks();
  if (!door.session.localMode && !door.session.localView) {
    std::string line = "Sending  [GBP] " + t.fileDirectory + t.fileName;
    if (t.noDailyLimit) line += " (no KB-limit)";
    if (t.noKbRatio) line += " (no KB-ratio)";
    if (t.noFileRatio) line += " (no FL-ratio)";
    printPlainLine(door, line);
  }
}

// Handles are closed first, as the temporary copy and an unfinished local copy are removed further
// down. The accounting comes before bytesSent is cleared, and the untagging before the next file
// replaces fileName.
void fileDone(Door& door, bool aborted) {
  TransferState& t = door.transfer;
  SessionState& s = door.session;
  platform::Files& files = *door.os.files;
  closeFiles(door);

  if (t.bytesSent > 0) {
    t.totalBytesSent += t.bytesSent;
    // Rounds to the nearest Kb but counts at least one: 100 bytes give 1, 1535 give 1, 1536 give
    // 2. An aborted file's bytes count too; only the number of downloads leaves it out.
    const int32_t kb = std::max<int32_t>(1, int32_t((int64_t(t.bytesSent) + 512) / 1024));
    if (!t.noKbRatio) s.downloadKb += kb;
    if (!t.noDailyLimit) s.kbToday += kb;
    if (!aborted && !t.noFileRatio) ++s.downloadsCount;
    t.sessionKb += kb;
  }
  if (t.copyMade) {
    files.remove(t.copyPath);
    t.copyMade = false;
  }

  if (!aborted) {
    ++t.sessionFiles;
    const int32_t seconds = elapsedSeconds(t.fileStartTicks, door.os.clock->ticks());
    const int64_t cps = t.bytesSent / seconds;
    const int64_t maximum = s.commSpeed / 10;
    std::string text;
    if (!s.localMode && maximum > 0)
      text = "Efficiency " + decimal(cps * 1000 / maximum / 10) + "% ";
    else if (s.localMode)
      text = "Moved locally ";
    text += "(" + decimal(t.bytesSent) + " bytes)";
    if (!s.localMode || seconds > 4) text += ", " + decimal(cps) + " CPS";
    showStatus(door, "Sent " + t.fileName + "  [" + text + "]");
    writeLog(door, "Download [GBP] " + t.fileDirectory + t.fileName);
    writeLog(door, text);
    if (isBbs(door.config, BbsType::superBbs)) writeSuperBbsLog(door);
  } else if (t.alreadyHave) {
    t.alreadyHave = false;
    showLocal(door, "User already has " + t.fileName + ", skipped");
  } else if (s.localMode) {
    if (!t.localCopyPath.empty()) files.remove(t.localCopyPath);
    showStatus(door, "Xfer interrupted, unfinished local file removed");
  } else {
    showLocal(door, "Xfer aborted by user, sent " + decimal(t.bytesSent) + " bytes");
    sendFrame(door, gbpType::cancelled, "");
  }
  t.localCopyPath.clear();
  t.bytesSent = 0;
  t.windowBlocks.clear();
  t.blocksCounted = 0;
  if (t.selectionFromTagFile) untagFile(door, t.fileName);

  // Nothing of the ended file may still be due, or pumpTransfer would go on sending its blocks or
  // waiting for its answer.
  t.fileInProgress = t.startNextFile = t.awaitingAnswer = t.resendBlocks = false;
  if (t.currentFileNumber < t.fileCount) {
    ++t.currentFileNumber;
    t.startNextFile = true;
    return;
  }
  t.downloading = false;
  t.selectionFromTagFile = false;  // tagged files are used once
  t.tagCount = 0;
  t.listLinesRead = 0;
  s.lastActivityTick = door.os.clock->ticks();
  // Reports only what was added since the last report: with 5000 bytes in total and 2000 reported,
  // (3000 + 512) / 1024 gives 3Kb.
  if (!aborted) {
    const std::string text =
        "Transfer finished, " + decimal((t.totalBytesSent - t.reportedBytes + 512) / 1024) + "Kb sent";
    showLocal(door, text);
    showStatus(door, text);
    t.reportedBytes = t.totalBytesSent;
  }
  files.remove(selectionListPath(door));
}

// Unpacks the DOS words: date 22639 is year 44 + 80 (2024), month 3, day 15; time 28079 is 13:45
// and 15 * 2 = 30 seconds. The -1 in tm_isdst lets mktime find out whether summer time applied.
void setFileStamp(Door& door, const std::string& path, int dosDate, int dosTime) {
  std::tm tm{};
  tm.tm_year = (dosDate >> 9) + 80;
  tm.tm_mon = ((dosDate >> 5) & 15) - 1;
  tm.tm_mday = dosDate & 31;
  tm.tm_hour = dosTime >> 11;
  tm.tm_min = (dosTime >> 5) & 63;
  tm.tm_sec = (dosTime & 31) * 2;
  tm.tm_isdst = -1;
  door.os.files->setFileTime(path, std::mktime(&tm));
}

void setSourceStamp(Door& door) {
  const TransferState& t = door.transfer;
  if (t.fileTime < 0 || t.localCopyPath.empty()) return;
  // Closed first: the copy's time must not move with a later write.
  if (t.localCopy != platform::noHandle) {
    door.os.files->close(t.localCopy);
    door.transfer.localCopy = platform::noHandle;
  }
  std::tm tm{};
  const std::time_t when = std::time_t(t.fileTime);
  localtime_r(&when, &tm);
  // Packs local time the way setFileStamp unpacks it. Seconds are halved, so an odd one is lost:
  // 13:45:31 comes back as 13:45:30.
  const int dosDate = (tm.tm_year - 80) * 512 + (tm.tm_mon + 1) * 32 + tm.tm_mday;
  const int dosTime = tm.tm_hour * 2048 + tm.tm_min * 32 + tm.tm_sec / 2;
  setFileStamp(door, t.localCopyPath, dosDate, dosTime);
}

}  // namespace gabbler
