// The page tune of the demo installation (GABBLER.RAM).
#pragma once

namespace gabbler::demo {

// The page tune of the demo installation, our own little doorbell: a rising call, a pause,
// the call again and a falling answer. "TONE hertz sixths-of-a-tick", "WAIT sixths-of-a-tick".
inline const char* const pageTune =
    "TONE 523 24\r\n"
    "TONE 659 24\r\n"
    "TONE 784 24\r\n"
    "TONE 1047 48\r\n"
    "WAIT 30\r\n"
    "TONE 523 24\r\n"
    "TONE 659 24\r\n"
    "TONE 784 24\r\n"
    "TONE 1047 48\r\n"
    "WAIT 30\r\n"
    "TONE 880 36\r\n"
    "TONE 698 36\r\n"
    "TONE 587 36\r\n"
    "TONE 523 72\r\n";

}  // namespace gabbler::demo
