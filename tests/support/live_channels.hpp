// Other doors' liveness for tests that play them: a running door holds the liveness lock
// of its channel, and a test seating a member of its own holds it for him, from another
// open (OFD locks of two opens meet even in one process).
#pragma once

#include <string>

#include "common/liveness.hpp"
#include "platform/posix_files.hpp"

namespace gabbler::test {

class LiveChannels {
 public:
  // `exchangeDir` ends in "/".
  explicit LiveChannels(std::string exchangeDir) : path_(std::move(exchangeDir) + "CHANNELS.CHT") {}
  ~LiveChannels() { drop(); }
  LiveChannels(const LiveChannels&) = delete;
  LiveChannels& operator=(const LiveChannels&) = delete;

  // The door on `channel` runs: true when its lock is held now.
  bool hold(int channel) {
    if (handle_ == platform::noHandle &&
        files_.open(path_, platform::Access::readWrite, platform::Share::denyNone,
                    platform::openExisting | platform::lockOnly, handle_) != 0)
      return false;
    return files_.lock(handle_, livenessOffset(channel), 1) == 0;
  }
  // The door on `channel` died.
  void kill(int channel) {
    if (handle_ != platform::noHandle) files_.unlock(handle_, livenessOffset(channel), 1);
  }
  // Every door played dies.
  void drop() {
    if (handle_ != platform::noHandle) files_.close(handle_);
    handle_ = platform::noHandle;
  }

 private:
  std::string path_;
  platform::PosixFiles files_;
  platform::Handle handle_ = platform::noHandle;
};

}  // namespace gabbler::test
