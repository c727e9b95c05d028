// Download selection and the GBP transfer in progress.
#pragma once

namespace gabbler {

struct TransferState {};

}  // namespace gabbler
