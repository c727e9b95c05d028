// Download selection and the GBP transfer in progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace gabbler {

struct TransferState {
  bool downloading = false;  // files are selected and the transfer is under way
  int32_t selectedBytes = 0;     // bytes of the accepted files
  int16_t currentFileNumber = 0; // position in the selection
  int16_t fileCount = 0;
  int32_t bytesSent = 0;         // of the current file
  int32_t totalBytesSent = 0;    // during this call
  int32_t reportedBytes = 0;     // of totalBytesSent, already reported
  int32_t blockSize = 1024;      // bytes of one block, from the line's speed
  int16_t blockCount = 1;        // blocks of one send step
  int32_t sessionKb = 0;         // Kb downloaded in this call
  int32_t sessionFiles = 0;      // files downloaded in this call

  // --- the selection: what the search found, before and while it is sent ---
  std::vector<std::string> fileSpecs;  // typed names or patterns, or the tagged names (<= 8)
  int16_t selectedCount = 0;           // accepted files; -1 = outcome already reported
  int32_t freeDailyBytes = 0;          // accepted bytes from areas without the daily limit
  int32_t freeKbRatioBytes = 0;        // accepted bytes from areas without the KB ratio
  int32_t freeFileRatioCount = 0;      // accepted files from areas without the file ratio
  int16_t maxFilesPerTransfer = 199;
  int16_t tagCount = 0;                // records of the caller's tag file waiting; 0 none
  bool selectionFromTagFile = false;   // the selection came from the tag file (untag when sent)
  std::string targetDirectory;         // local session: where the sysop's copies go, ends in "/"

  // --- the GBP session and the sending engine ---
  bool gbpConnected = false;     // the caller's GBP program said hello with version "A"
  bool frameArrived = false;     // a valid frame arrived since the last sending step
  bool awaitingAnswer = false;   // the last frame sent waits for an answer
  int lastFrameType = 0;         // the last frame that waits for an answer, for resending
  std::string lastFramePayload;
  bool badFrameArrived = false;  // the last incoming frame was incomplete or damaged
  bool resendLastAsked = false;
  bool receivingFrame = false;   // receiveFrame is reading: the engine keeps still
  bool fileInProgress = false;   // data of the current file may be sent
  bool startNextFile = false;    // the next file of the list is to be announced
  int blockIndex = 0;            // next block of the window to send
  int lastBlockIndex = 20;       // number of the window's last block
  bool endOfFile = false;        // the window read last reached the end of the file
  bool readNextWindow = false;   // block 0 must first read a new window
  bool resendBlocks = false;
  int resendFrom = -1;           // the window is going again from this block (-1: no)
  uint32_t windowNumber = 999;
  int64_t windowStart = 0;       // file offset of the window's block 0
  std::vector<std::string> windowBlocks;
  int blocksCounted = 0;         // blocks of this window already in bytesSent
  int headerFrameType = 0;       // type byte of the next file header (last data frame type)
  std::string pendingFrames;     // frames of one step the line has not taken yet
  int32_t fileStartTicks = 0, lastSendTicks = 0;
  // The answer to a window end or end of file: when the line last held output, the
  // longest turnaround seen (from an idle line to the answer; -1 none yet), whether the
  // awaited frame went out again (its answer then times nothing), and the bytes the line
  // had taken when it was sent.
  int32_t lineBusyTicks = 0;
  int32_t answerTurnTicks = -1;
  bool awaitedResent = false;
  int quickResends = 0;          // early resends of the awaited frame in a row
  uint64_t awaitedWrittenMark = 0;
  int32_t badCrcCount = 0, timeoutCount = 0;
  bool copyMade = false;         // the file is sent from a temporary copy
  bool alreadyHave = false;      // the caller already has the file
  // The current file: its name, directory, the area markers of the list and the open files.
  std::string fileName, fileDirectory, copyPath, localCopyPath;
  bool noKbRatio = false, noFileRatio = false, noDailyLimit = false;
  platform::Handle source = platform::noHandle;
  platform::Handle localCopy = platform::noHandle;
  int listLinesRead = 0;         // of GBDOWNLD.n, five lines a file
  int64_t fileTime = -1;         // the source's modification time (seconds since 1970)
};

}  // namespace gabbler
