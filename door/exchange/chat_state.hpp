// The chat record last read and the member table.
#pragma once

namespace gabbler {

struct ChatState {};

}  // namespace gabbler
