// Liveness locks of the exchange: while a door holds channel c it keeps an exclusive
// byte-range lock on byte livenessOffset(c) of CHANNELS.CHT, far beyond the channel table
// (the sharing-mode sentinels lie higher still, at 2^62). The kernel drops the lock when
// the door's process ends, however it ends, so a marked channel whose lock nobody holds
// was left by a door that is gone.
//
// On a network file system the lock is carried by the server's lock manager: NFSv4 and
// NLM (NFSv3) take byte ranges of this size. A door on a client that crashes loses the
// lock when its lease runs out (NFSv4, 90 s by default) or when the client comes back
// and its status monitor tells the server (NFSv3: until then the lock, and the channel,
// stay held). A client cut off from the server for longer than its lease loses its locks
// while the door still runs; the Linux client then fails that door's further I/O on the
// file (EIO), and the others may already have reclaimed its channel as dead.
#pragma once

#include <cstdint>

namespace gabbler {

constexpr int64_t livenessBase = int64_t(1) << 61;
// Channels 1 to 255 (every value a CHANNELS.CHT byte can name).
constexpr int livenessChannels = 255;

inline int64_t livenessOffset(int channel) { return livenessBase + channel - 1; }

}  // namespace gabbler
