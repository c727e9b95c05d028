// Private one-liners: the receipt awaited.
#pragma once

namespace gabbler {

struct OneLinerState {};

}  // namespace gabbler
