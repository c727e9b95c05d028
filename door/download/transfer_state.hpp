// Download selection and the GBP transfer in progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  // --- the GBP session as the selection sees it (the engine keeps them) ---
  bool gbpConnected = false;     // the caller's GBP program said hello
  bool startNextFile = false;    // the next file of the list is to be announced
  bool frameArrived = false;     // lets the engine send without waiting for an answer
};

}  // namespace gabbler
