// Download selection and the GBP transfer in progress.
#pragma once

#include <cstdint>

namespace gabbler {

struct TransferState {
  bool downloading = false;  // files are selected and the transfer is under way
  bool gbpConnected = false; // the caller's GBP program has opened a session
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
};

}  // namespace gabbler
