// Typed-text writer, per-member readers and event polling.
#pragma once

namespace gabbler {

struct TextFlowState {};

}  // namespace gabbler
