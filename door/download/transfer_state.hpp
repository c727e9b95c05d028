// Download selection and the GBP transfer in progress.
#pragma once

namespace gabbler {

struct TransferState {
  bool downloading = false;  // files are selected and the transfer is under way
};

}  // namespace gabbler
