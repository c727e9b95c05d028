// The sending engine: one step at a time, a window of up to 21 blocks read ahead.
#include "door/download/transfer.hpp"

#include "common/ticks.hpp"
#include "door/download/gbp_frame.hpp"
#include "door/download/transfer_files.hpp"
#include "door/screen/status.hpp"
#include "door/serial/line.hpp"
#include "door/serial/line_pace.hpp"
#include "door/serial/output.hpp"
#include "door/session/numbers.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

constexpr int32_t answerTicks = 252;
// The least wait for an overdue answer beyond twice the longest turnaround seen (2 s).
constexpr int32_t quickAnswerTicks = 36;
// Early resends of one frame; a peer silent after them gets the ordinary time-out.
constexpr int quickResendLimit = 3;
constexpr int lastBlockOfWindow = 20;

int64_t blockBytes(const TransferState& t) { return int64_t(t.blockSize) * t.blockCount; }

int64_t windowLength(const TransferState& t) {
  int64_t n = 0;
  for (const std::string& b : t.windowBlocks) n += int64_t(b.size());
  return n;
}

// Reads the next window from the file: whole blocks while a whole block remains, then
// the rest as a short last block (empty at the end of the file). False on a read error.
bool readWindow(Door& door) {
  TransferState& t = door.transfer;
  t.windowStart += windowLength(t);
  t.windowBlocks.clear();
  t.blocksCounted = 0;
  const int64_t size = door.os.files->size(t.source);
  int64_t pos = t.windowStart;
  const int64_t whole = blockBytes(t);
  for (int k = 0; k <= lastBlockOfWindow; ++k) {
    const int64_t remaining = size > pos ? size - pos : 0;
    const bool last = remaining < whole;
    std::string block(size_t(last ? remaining : whole), '\0');
    size_t got = 0;
    if (!block.empty() &&
        door.os.files->read(t.source, pos, block.data(), block.size(), got) != 0)
      return false;
    block.resize(got);
    pos += int64_t(got);
    t.windowBlocks.push_back(std::move(block));
    t.lastBlockIndex = k;
    if (last || got < size_t(whole)) {
      t.endOfFile = true;
      break;
    }
  }
  return true;
}

// One block of the current window (with the window end and end-of-file frames after it
// when it is the window's last): to the caller, or to the local copy.
void sendBlock(Door& door) {
  TransferState& t = door.transfer;
  const bool local = door.session.localMode;
  if (t.blockIndex == 0 && t.readNextWindow && !t.endOfFile) {
    if (!readWindow(door)) {
      showStatus(door, "Error opening " + t.fileName);
      fileDone(door, true);
      return;
    }
    t.readNextWindow = false;
  }
  if (t.blockIndex < 0 || t.blockIndex >= int(t.windowBlocks.size())) {
    t.resendBlocks = false;
    return;
  }
  const int k = t.blockIndex;
  const std::string& block = t.windowBlocks[size_t(k)];
  const bool windowEnd = k == t.lastBlockIndex;
  const bool fileEnd = windowEnd && t.endOfFile;
  if (local) {
    int64_t at = t.windowStart;
    for (int i = 0; i < k; ++i) at += int64_t(t.windowBlocks[size_t(i)].size());
    if (!block.empty() &&
        door.os.files->write(t.localCopy, at, block.data(), block.size()) != 0) {
      showStatus(door, "Not enough space for " + t.fileName);
      fileDone(door, true);
      return;
    }
  } else {
    std::string frames = encodeFrame(gbpType::firstBlock + k, block);
    if (windowEnd) frames += encodeFrame(gbpType::windowEnd, std::string(1, char(k + 1)));
    if (fileEnd) frames += encodeFrame(gbpType::endOfFile, "");
    if (!offerTransferBlock(door, frames)) return;  // the line is not free after all
    t.headerFrameType = windowEnd ? gbpType::windowEnd : gbpType::firstBlock + k;
    t.awaitingAnswer = false;
    if (windowEnd) {
      rememberFrame(door, gbpType::windowEnd, std::string(1, char(k + 1)));
      t.resendFrom = -1;
    }
    if (fileEnd) rememberFrame(door, gbpType::endOfFile, "");
  }
  t.resendBlocks = false;
  if (k >= t.blocksCounted) {
    t.bytesSent += int32_t(block.size());
    t.blocksCounted = k + 1;
  }
  if (fileEnd) t.fileInProgress = false;
  ++t.blockIndex;
  if (local && fileEnd) {
    setSourceStamp(door);
    fileDone(door, false);
    return;
  }
  if (local && windowEnd) {
    t.blockIndex = 0;
    t.readNextWindow = true;
  }
}

// The awaited frame is a window end or an end of file (a file header may go out with the
// window end's type, but its payload is the file's fields).
bool windowEndAwaited(const TransferState& t) {
  return (t.lastFrameType == gbpType::windowEnd && t.lastFramePayload.size() == 1) ||
         (t.lastFrameType == gbpType::endOfFile && t.lastFramePayload.empty());
}

// The answer to a window end or an end of file is overdue once the line has stood idle
// for well over the longest turnaround the caller's program has shown: the frame (or its
// answer) was lost on the line, and waiting out the whole time-out would stop the transfer
// for 14 seconds. A late answer that comes after all is a repeat the engine ignores.
bool answerOverdue(Door& door, int32_t now) {
  const TransferState& t = door.transfer;
  if (!t.downloading || t.answerTurnTicks < 0 || t.quickResends >= quickResendLimit) return false;
  if (!windowEndAwaited(t)) return false;
  int32_t limit = quickAnswerTicks + 2 * t.answerTurnTicks;
  if (limit > answerTicks) limit = answerTicks;
  return ticksPassed(t.lastSendTicks, now, limit) && ticksPassed(t.lineBusyTicks, now, limit);
}

}  // namespace

void answerArrived(Door& door, int type) {
  TransferState& t = door.transfer;
  if (!t.awaitingAnswer || t.frameArrived) return;
  lineCaughtUp(door, t.awaitedWrittenMark);
  const bool windowAnswer = type == 10 || type == 12 || type == 13;
  if (!windowAnswer || t.awaitedResent || !windowEndAwaited(t)) return;
  // From the moment the line was idle after the frame (it has left by then) to its answer.
  const int32_t now = door.os.clock->ticks();
  const int32_t busyAfterSend = tickDifference(t.lastSendTicks, t.lineBusyTicks);
  const int32_t since = busyAfterSend > 0 && busyAfterSend <= answerTicks ? t.lineBusyTicks
                                                                         : t.lastSendTicks;
  const int32_t turn = tickDifference(since, now);
  if (turn >= 0 && turn > t.answerTurnTicks) t.answerTurnTicks = turn;
}

void pumpTransfer(Door& door) {
  TransferState& t = door.transfer;
  const bool local = door.session.localMode;
  if (t.receivingFrame) return;
  if (local ? !t.downloading : !t.gbpConnected) return;
  if (t.badFrameArrived) {
    sendFrame(door, gbpType::frameDamaged, "");
    t.badFrameArrived = false;
    t.frameArrived = false;
    return;
  }
  const int32_t now = door.os.clock->ticks();
  if (!local) {
    // Frames go out only onto an idle line: the chat's bytes and the caller's keys first.
    if (transferBlockLeaving(door)) {
      t.lineBusyTicks = now;
      offerTransferBlock(door, {});
      return;
    }
    const bool queued = door.serial.sendWaiting || outputPending(door);
    if (queued || lineBacklog(door) > 0) t.lineBusyTicks = now;
    if (queued || lineRunsAhead(door) || inputAvailable(door)) return;
  }
  // Outside a download nothing waits for the caller's answer (the end of the session
  // waits for its own): a resend asked for then must not start endless time-outs.
  if (!t.downloading) t.awaitingAnswer = false;
  if (t.resendLastAsked) {
    sendFrame(door, gbpType::resendDamaged, "");
    t.resendLastAsked = false;
    return;
  }
  if (t.awaitingAnswer && !t.frameArrived) {
    const bool timedOut = ticksPassed(t.lastSendTicks, now, answerTicks);
    if (timedOut || answerOverdue(door, now)) {
      const int quick = timedOut ? 0 : t.quickResends + 1;
      sendFrame(door, gbpType::resendTimedOut, "");
      t.lastSendTicks = now;
      t.quickResends = quick;
    }
  }
  if (t.awaitingAnswer && !t.frameArrived) return;
  t.frameArrived = false;
  t.lastSendTicks = now;
  if (t.downloading &&
      ((t.fileInProgress && t.blockIndex <= t.lastBlockIndex) || t.resendBlocks)) {
    sendBlock(door);
    return;
  }
  if (t.downloading && t.startNextFile) announceNextFile(door);
}

bool transferWaitsForLine(Door& door) {
  const TransferState& t = door.transfer;
  if (door.session.localMode || !t.gbpConnected || !t.downloading) return false;
  if (transferBlockLeaving(door)) return true;
  const bool dataDue = (t.fileInProgress && t.blockIndex <= t.lastBlockIndex) || t.resendBlocks;
  return dataDue && (!t.awaitingAnswer || t.frameArrived) &&
         (outputPending(door) || lineRunsAhead(door));
}

bool startFileData(Door& door, int64_t offset) {
  TransferState& t = door.transfer;
  const int64_t size = door.os.files->size(t.source);
  if (t.source == platform::noHandle || offset < 0 || offset > size) return false;
  t.fileInProgress = true;
  t.fileStartTicks = door.os.clock->ticks();
  t.blockIndex = 0;
  t.lastBlockIndex = lastBlockOfWindow;
  t.readNextWindow = true;
  t.endOfFile = false;
  t.resendBlocks = false;
  t.windowStart = offset;
  t.windowBlocks.clear();
  t.blocksCounted = 0;
  t.resendFrom = -1;
  t.windowNumber = 999;
  t.bytesSent = 0;
  t.awaitingAnswer = false;
  return true;
}

void transferBlocks(int32_t commSpeed, int32_t& blockSize, int16_t& blockCount) {
  int32_t n = commSpeed / 20;
  if (n <= 0) n = 1024;
  if (n >= 256) {
    blockCount = saturate<int16_t>((int64_t(n) + 254) / 255);
    blockSize = 255;
  } else {
    blockCount = 1;
    blockSize = n;
  }
}

void chooseTransferBlocks(Door& door) {
  transferBlocks(door.session.commSpeed, door.transfer.blockSize, door.transfer.blockCount);
}

}  // namespace gabbler
