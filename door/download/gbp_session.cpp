// The caller's GBP program: its frames, the session's start and end, cancelling.
#include "door/download/gbp_session.hpp"

#include "common/configuration.hpp"
#include "common/text.hpp"
#include "common/ticks.hpp"
#include "door/download/download_command.hpp"
#include "door/download/gbp_frame.hpp"
#include "door/download/transfer.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/serial/line.hpp"
#include "door/session/idle.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"

namespace gabbler {

namespace {

// No frame of the caller's program comes near this; a longer length is line noise, and
// reading it would swallow the caller's keys for the whole read limit.
constexpr size_t maxIncomingPayload = 1024;
constexpr int32_t endAnswerTicks = 72;
constexpr int endAttempts = 4;
constexpr size_t endNoiseLimit = 300;

uint32_t littleEndian32(const std::string& p) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < p.size(); ++i)
    v |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// The caller's program ended the session (15) or confirmed its end (16).
void sessionEnded(Door& door) {
  TransferState& t = door.transfer;
  t.gbpConnected = false;
  t.awaitingAnswer = false;
  announceTerminalMode(door);
  door.windows.layoutChanged = true;
  if (t.downloading) {
    t.currentFileNumber = t.fileCount;
    fileDone(door, true);
  }
}

// The caller's program has just connected: tagged files waiting are started.
void gbpSessionStarted(Door& door) { selectTaggedFilesAtConnection(door); }

void helloArrived(Door& door, const std::string& versions) {
  TransferState& t = door.transfer;
  if (versions.find('A') != std::string::npos) {
    t.gbpConnected = true;
    sendFrame(door, gbpType::sessionAccepted, "");
    door.terminal.mode = TerminalMode::avatar;
    door.windows.layoutChanged = true;
    showLocal(door, "GBP Session established");
    gbpSessionStarted(door);
    return;
  }
  sendFrame(door, gbpType::versionRefused, "");
  t.gbpConnected = false;
  door.windows.layoutChanged = true;
  showStatus(door, versions.empty() ? std::string("Higher version of GBP needed")
                                    : std::string("Gabbler ") + versionText +
                                          " does not support this GBP version");
}

// 12: a damaged block of the window, or (empty, or no file data under way) the last frame.
void damageReported(Door& door, const std::string& payload) {
  TransferState& t = door.transfer;
  t.resendLastAsked = true;
  const bool dataUnderWay =
      t.downloading && (t.fileInProgress || (!t.startNextFile && !payload.empty()));
  if (!dataUnderWay || payload.empty() || t.windowBlocks.empty()) return;
  const int k = static_cast<unsigned char>(payload[0]);
  if (k > t.lastBlockIndex || k >= int(t.windowBlocks.size())) {
    // Not a block of this window: nothing to resend, and no answer either.
    t.resendLastAsked = false;
    t.frameArrived = false;
    return;
  }
  if (t.resendFrom >= 0 && k >= t.resendFrom) {
    // The window is already going again from an earlier report, this block included, and
    // the window end after it will be answered: a repeated report (its window end went
    // out twice), nothing to do.
    t.resendLastAsked = false;
    return;
  }
  ++t.badCrcCount;
  t.resendFrom = k;
  t.resendBlocks = true;
  t.readNextWindow = false;
  // The last window of a file is resent whole from that block, with its window end and
  // end-of-file frame again.
  if (!t.fileInProgress) t.fileInProgress = true;
  int64_t from = t.windowStart;
  for (int i = 0; i < k; ++i) from += int64_t(t.windowBlocks[size_t(i)].size());
  std::string text = "Bad CRC [#" + decimal(t.badCrcCount) + "], resending from " + decimal(from);
  if (door.session.inChat) text += " [ESC-R = Redraw Screen]";
  if (!door.session.localView) printPlainLine(door, text);
  showStatus(door, text);
  t.blockIndex = k;
  t.resendLastAsked = false;
}

// 13: the window arrived; its number tells which one.
void windowAcknowledged(Door& door, const std::string& payload) {
  TransferState& t = door.transfer;
  const uint32_t number = payload.size() >= 4 ? littleEndian32(payload) : 0;
  if (payload.size() >= 4 && number == t.windowNumber && number != 999) {
    // The answer to a window already acknowledged, given again because its window end
    // went out twice: taking it as out of step would send that window a second time,
    // and the caller's program would add it to the file again.
    t.frameArrived = false;
    return;
  }
  t.blockIndex = 0;
  if (payload.size() >= 4 && number - 1 == t.windowNumber) {
    t.readNextWindow = true;
    ++t.windowNumber;
    return;
  }
  t.resendBlocks = true;
  t.readNextWindow = false;
  const std::string text = "Xfer out of Sync, Cancel Xfer [File might be Corrupted]";
  if (!door.session.localView) printPlainLine(door, text);
  showStatus(door, text);
}

void actOnFrame(Door& door, int type, const std::string& payload) {
  TransferState& t = door.transfer;
  t.frameArrived = true;
  switch (type) {
    case 10:
      if (!t.downloading || t.startNextFile) {
        t.frameArrived = false;  // an answer repeated after the file was done
        break;
      }
      t.fileInProgress = false;
      fileDone(door, false);
      break;
    case 11:
      if (t.downloading && !t.startNextFile && payload == t.fileName) {
        showStatus(door, "You already have " + t.fileName + ", not transferred");
        t.alreadyHave = true;
        fileDone(door, true);
      } else {
        t.frameArrived = false;
      }
      break;
    case 12: damageReported(door, payload); break;
    case 13: windowAcknowledged(door, payload); break;
    case 14: helloArrived(door, payload); break;
    case 15:
      sendFrame(door, gbpType::endConfirmed, "");
      sessionEnded(door);
      if (!door.session.localView) showLocal(door, "GBP Session finished");
      for (int i = 0; i < 9; ++i) idle(door);
      break;
    case 16:
      t.gbpConnected = false;
      idle(door);
      sessionEnded(door);
      break;
    case 17:
      // The caller stops the download: the file is closed and what was sent is counted.
      if (t.downloading) {
        t.currentFileNumber = t.fileCount;
        fileDone(door, true);
      }
      t.downloading = false;
      break;
    case 18:
      if (!t.downloading || t.startNextFile) break;
      showStatus(door, "Not enough diskspace for " + t.fileName + ", not transferred");
      fileDone(door, true);
      break;
    case 19:
      if (!t.downloading || t.startNextFile) break;
      startFileData(door, 0);
      break;
    case 60: {
      if (!t.downloading || t.startNextFile) break;
      int64_t p = 0;
      for (char c : payload) {
        if (c < '0' || c > '9') break;
        if (p < (int64_t(1) << 40)) p = p * 10 + (c - '0');
      }
      // Position p is 1-based: the data goes on at byte p - 1. A position outside the file
      // starts it from its beginning.
      if (p < 1 || !startFileData(door, p - 1)) {
        startFileData(door, 0);
        break;
      }
      t.selectedBytes -= int32_t(p > INT32_MAX ? INT32_MAX : p);
      const std::string text = "Resuming " + t.fileName + " at position " + decimal(p + 1);
      showStatus(door, text);
      showLocal(door, text);
      break;
    }
    default: t.frameArrived = false; break;
  }
}

}  // namespace

void receiveFrame(Door& door) {
  TransferState& t = door.transfer;
  if (t.badFrameArrived || t.receivingFrame) return;
  t.receivingFrame = true;
  std::string head, rest;
  readBlock(door, 3, head);
  bool good = head.size() == 3;
  size_t n = 0;
  if (good) {
    n = static_cast<unsigned char>(head[1]) | (size_t(static_cast<unsigned char>(head[2])) << 8);
    good = n <= maxIncomingPayload;
  }
  if (good) {
    readBlock(door, n + 2, rest);
    good = rest.size() == n + 2;
  }
  if (good) {
    const uint16_t check = frameCheckValue(head + rest.substr(0, n));
    good = static_cast<unsigned char>(rest[n]) == (check & 0xff) &&
           static_cast<unsigned char>(rest[n + 1]) == (check >> 8);
  }
  t.receivingFrame = false;
  if (!good) {
    t.badFrameArrived = true;
    return;
  }
  answerArrived(door, static_cast<unsigned char>(head[0]));
  actOnFrame(door, static_cast<unsigned char>(head[0]), rest.substr(0, n));
  pumpTransfer(door);
}

void cancelDownload(Door& door) {
  TransferState& t = door.transfer;
  if (!door.settings.downloadAllowed || !t.downloading) return;
  t.currentFileNumber = t.fileCount;
  fileDone(door, true);
  showStatus(door, std::string("Xfer interrupted") +
                       (door.session.localMode ? "" : ", resume is possible"));
}

void endGbpSession(Door& door) {
  TransferState& t = door.transfer;
  if (!t.gbpConnected || door.session.localMode) return;
  purgeInput(door);
  for (int attempt = 1; attempt <= endAttempts; ++attempt) {
    if (attempt > 1) printPlainLine(door, "! Trying to end GBP session properly");
    sendFrame(door, gbpType::endSession, "");
    const int32_t start = door.os.clock->ticks();
    size_t otherBytes = 0;
    while (carrierPresent(door) && t.gbpConnected && otherBytes <= endNoiseLimit &&
           !ticksPassed(start, door.os.clock->ticks(), endAnswerTicks)) {
      const std::string byte = readChar(door);
      if (byte.empty()) {
        idle(door);
      } else if (static_cast<unsigned char>(byte[0]) == gbpFrameStart) {
        receiveFrame(door);
        // A damaged answer is not asked again here: the next attempt sends 16 anew.
        t.badFrameArrived = false;
      } else {
        ++otherBytes;
      }
    }
    if (!t.gbpConnected || !carrierPresent(door)) break;
  }
  t.gbpConnected = false;
}

}  // namespace gabbler
