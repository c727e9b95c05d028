#include "platform/idle.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace gabbler::platform {

namespace {

constexpr int oneTickMs = 55;
constexpr short hangupEvents = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

PosixIdle::PosixIdle() {
  // Without inotify (instances used up) the wait still ends at the next tick.
  notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

PosixIdle::~PosixIdle() {
  if (notify_ >= 0) close(notify_);
}

void PosixIdle::watchDirectory(std::string_view directory) {
  if (notify_ < 0 || directory == watched_) return;
  if (watch_ >= 0) inotify_rm_watch(notify_, watch_);
  watch_ = -1;
  watched_ = std::string(directory);
  if (watched_.empty()) return;
  watch_ = inotify_add_watch(notify_, watched_.c_str(),
                             IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO |
                                 IN_ATTRIB);
}

bool PosixIdle::drainNotifications() {
  alignas(struct inotify_event) char buffer[4096];
  bool any = false;
  while (read(notify_, buffer, sizeof buffer) > 0) any = true;
  return any;
}

bool PosixIdle::waitFor(int timeoutMs, const WakeSources& sources) {
  if (timeoutMs > oneTickMs) timeoutMs = oneTickMs;
  if (timeoutMs < 0) timeoutMs = 0;
  watchDirectory(sources.directory);

  struct pollfd fds[4];
  int count = 0;
  int lineSlot = -1, outputSlot = -1, notifySlot = -1;
  if (sources.lineInput >= 0) {
    lineSlot = count;
    fds[count++] = {sources.lineInput, POLLIN, 0};
  }
  if (sources.lineOutput >= 0) {
    if (sources.lineOutput == sources.lineInput) {
      outputSlot = lineSlot;
      fds[lineSlot].events |= POLLOUT;
    } else {
      outputSlot = count;
      fds[count++] = {sources.lineOutput, POLLOUT, 0};
    }
  }
  if (sources.keyboard >= 0) fds[count++] = {sources.keyboard, POLLIN, 0};
  if (notify_ >= 0 && watch_ >= 0) {
    notifySlot = count;
    fds[count++] = {notify_, POLLIN, 0};
  }

  // Leave out what is ready already (see the class comment); room to write and a change
  // of the directory are the exceptions.
  if (count > 0 && poll(fds, nfds_t(count), 0) > 0) {
    for (int i = 0; i < count; ++i) {
      short ready = fds[i].revents;
      if (ready == 0) continue;
      if (i == notifySlot) {
        // A change since the last wait may have come after the door last looked at the
        // files: it ends this wait at once, and is taken, so the next wait sleeps.
        return drainNotifications();
      }
      if (i == outputSlot && (ready & POLLOUT) && !(ready & hangupEvents)) return false;
      if (ready & hangupEvents) {
        fds[i].fd = -1;
      } else if (ready & POLLIN) {
        fds[i].events &= short(~POLLIN);
        if (fds[i].events == 0) fds[i].fd = -1;
      }
    }
  }

  // EINTR (SIGHUP, SIGTERM) simply ends the wait; the door looks at its carrier next.
  if (poll(fds, nfds_t(count), timeoutMs) > 0 && notifySlot >= 0 &&
      (fds[notifySlot].revents & POLLIN))
    return drainNotifications();
  return false;
}

}  // namespace gabbler::platform
