#include "platform/idle.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gabbler::platform {

namespace {

constexpr int oneTickMs = 55;
constexpr short hangupEvents = POLLHUP | POLLERR | POLLNVAL;
constexpr uint32_t directoryEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_ATTRIB;
constexpr uint32_t fileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// Wake-up files kept open for pokes: the own chat's, the chat list's, and a few members'.
constexpr size_t pokedKept = 4;

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens the wake-up file for writing, creating it with the read/write bits of its
// directory when it is missing (the umask would otherwise keep the group out). -1 when
// neither works. Never follows a symbolic link.
int openWakeFile(const std::string& path) {
  constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  int fd = open(path.c_str(), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return errno == EEXIST ? open(path.c_str(), flags) : -1;
  struct stat directory {};
  if (stat(directoryOf(path).c_str(), &directory) == 0) fchmod(fd, directory.st_mode & 0666);
  const char zero = 0;
  if (pwrite(fd, &zero, 1, 0) != 1) {
    // An empty wake-up file still works; nothing to undo.
  }
  return fd;
}

}  // namespace

std::string changeWatchTrouble(int error) {
  std::string text = "No inotify instance";
  if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
  return text + ": changes are seen at the clock tick; raise fs.inotify.max_user_instances";
}

PosixIdle::PosixIdle(bool changeWatch) {
  if (!changeWatch) return;
  // Without inotify (instances used up) the wait still ends at the next tick.
  notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_ < 0) notifyError_ = errno;
}

std::string PosixIdle::wakeTrouble() const {
  return notify_ >= 0 ? std::string() : changeWatchTrouble(notifyError_);
}

PosixIdle::~PosixIdle() {
  for (const Poked& p : poked_) close(p.fd);
  if (notify_ >= 0) close(notify_);
}

bool PosixIdle::sameWatch(const WakeSources& sources) const {
  if (rewatch_ || sources.directory != watched_) return false;
  size_t given = 0;
  for (std::string_view file : sources.files) {
    if (file.empty()) continue;
    if (given >= files_.size() || files_[given] != file) return false;
    ++given;
  }
  return given == files_.size();
}

void PosixIdle::unwatchAll() {
  if (watch_ >= 0) inotify_rm_watch(notify_, watch_);
  watch_ = -1;
  for (const Watched& w : fileWatches_) inotify_rm_watch(notify_, w.descriptor);
  fileWatches_.clear();
}

void PosixIdle::watch(const WakeSources& sources) {
  if (notify_ < 0 || sameWatch(sources)) return;
  unwatchAll();
  rewatch_ = false;
  watched_ = std::string(sources.directory);
  files_.clear();
  for (std::string_view file : sources.files)
    if (!file.empty()) files_.emplace_back(file);
  // The wake-up files when every one of them can be watched; a door woken by only some of
  // them would miss the rest until its tick, so then the whole directory instead.
  bool allWatched = !files_.empty();
  for (const std::string& file : files_) {
    int descriptor = inotify_add_watch(notify_, file.c_str(), fileEvents);
    if (descriptor < 0 && errno == ENOENT) {
      const int fd = openWakeFile(file);
      if (fd >= 0) close(fd);
      descriptor = inotify_add_watch(notify_, file.c_str(), fileEvents);
    }
    if (descriptor < 0) {
      allWatched = false;
      break;
    }
    fileWatches_.push_back({file, descriptor});
  }
  if (allWatched) return;
  unwatchAll();
  if (!watched_.empty()) watch_ = inotify_add_watch(notify_, watched_.c_str(), directoryEvents);
}

bool PosixIdle::drainNotifications() {
  alignas(struct inotify_event) char buffer[4096];
  bool any = false;
  ssize_t got;
  while ((got = read(notify_, buffer, sizeof buffer)) > 0) {
    any = true;
    for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      // A watched wake-up file was deleted or renamed: its watch is gone. (A watch this
      // instance removed itself also reports IN_IGNORED: that one is no reason to watch
      // anew, or every change of the watched files would be followed by another.)
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
        for (const Watched& w : fileWatches_)
          if (w.descriptor == event->wd) rewatch_ = true;
      at += ssize_t(sizeof(struct inotify_event)) + event->len;
    }
  }
  return any;
}

void PosixIdle::poke(std::string_view path) {
  if (path.empty()) return;
  auto kept = std::find_if(poked_.begin(), poked_.end(), [&](const Poked& p) { return p.path == path; });
  if (kept != poked_.end()) {
    // A file deleted (and perhaps created anew) since it was opened wakes nobody.
    struct stat st {};
    if (fstat(kept->fd, &st) != 0 || st.st_nlink == 0) {
      close(kept->fd);
      poked_.erase(kept);
      kept = poked_.end();
    }
  }
  if (kept == poked_.end()) {
    const int fd = openWakeFile(std::string(path));
    if (fd < 0) return;
    if (poked_.size() >= pokedKept) {
      close(poked_.front().fd);
      poked_.erase(poked_.begin());
    }
    poked_.push_back({std::string(path), fd});
    kept = poked_.end() - 1;
  }
  const char zero = 0;
  if (pwrite(kept->fd, &zero, 1, 0) != 1) {
    close(kept->fd);
    poked_.erase(kept);
  }
}

// One stat a wake-up file and wait: a poke rewrites the file's byte, which moves its change
// time. A new set of files (the door entered or left a chat) only sets the marks.
bool PosixIdle::pokedSinceLastLook(const WakeSources& sources) {
  bool poked = false;
  size_t k = 0;
  for (std::string_view file : sources.files) {
    if (file.empty()) continue;
    const bool known = k < stamps_.size() && stamps_[k].path == file;
    if (!known) {
      stamps_.resize(k);
      stamps_.push_back({std::string(file)});
    }
    Stamp& mark = stamps_[k++];
    struct stat st {};
    const bool found = stat(mark.path.c_str(), &st) == 0;  // a missing file: zero
    const long long seconds = found ? st.st_mtim.tv_sec : 0;
    const long nanoseconds = found ? st.st_mtim.tv_nsec : 0;
    if (known && (mark.seconds != seconds || mark.nanoseconds != nanoseconds)) poked = true;
    mark.seconds = seconds;
    mark.nanoseconds = nanoseconds;
  }
  stamps_.resize(k);
  return poked;
}

bool PosixIdle::waitFor(int timeoutMs, const WakeSources& sources) {
  if (timeoutMs > oneTickMs) timeoutMs = oneTickMs;
  if (timeoutMs < 0) timeoutMs = 0;
  watch(sources);
  // Without inotify a poke since the last wait is seen now, not by the quiet-member rule.
  if (notify_ < 0 && pokedSinceLastLook(sources)) return true;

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
  if (notify_ >= 0 && (watch_ >= 0 || !fileWatches_.empty())) {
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
