/*
 * Gives DOS file semantics to POSIX descriptors: share modes, record locks and DOS error codes. An
 * open tests the share modes of the other openers and leaves its own as locks on the descriptor,
 * where they stay until it is closed. Reads and writes then probe for record locks held through
 * other opens before they touch data. Functions that take a path instead of a handle look at no
 * locks, and failures come back as a DOS code, -1, false or an empty result.
 */
#include "platform/posix_files.hpp"
#include "platform/file_peek.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gabbler::platform {

// Sharing modes live as shared OFD locks on sentinel bytes far beyond any data:
// base+0 "someone reads", +1 "someone writes", +2 "someone denies reading",
// +3 "someone denies writing"; +4 is the open guard that makes test-and-take atomic.
// A plain fcntl lock per byte keeps this working through an NFS lock manager.
namespace {

// Needs a 64-bit off_t. Data ranges must stay below this, or a record lock would look like a share
// mode.
constexpr off_t sentinelBase = off_t(1) << 62;
constexpr off_t sentinelReads = sentinelBase + 0;
constexpr off_t sentinelWrites = sentinelBase + 1;
constexpr off_t sentinelDeniesRead = sentinelBase + 2;
constexpr off_t sentinelDeniesWrite = sentinelBase + 3;
constexpr off_t sentinelGuard = sentinelBase + 4;

int setLock(int fd, short type, off_t start, off_t length) {
  // The zeroed l_pid matters: the kernel refuses OFD commands when it is not 0. These locks belong
  // to the open file description, so two opens within one process conflict just as two processes
  // do.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &fl);
}

// True when another open file description holds a lock overlapping the range.
bool lockedElsewhere(int fd, off_t start, off_t length) {
  struct flock fl {};
  // Asking as a writer makes both read and write locks of others show up. Our own locks do not,
  // and a failed query counts as not locked.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// Tries for about 100 ms (200 times 0.5 ms) while another opener holds the guard; any other error
// gives up at once.
bool takeGuard(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (setLock(fd, F_WRLCK, sentinelGuard, 1) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    struct timespec pause {0, 500000};  // the guard is only ever held for microseconds
    nanosleep(&pause, nullptr);
  }
  return false;
}

// The root "/" keeps its slash, so it does not become an empty path.
std::string withoutTrailingSlash(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The directory keeps its slash, so dir + name is the path again: "a/b" gives "a/" and "b", while
// "b" gives "" and "b".
void splitPath(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = "";
    name = path;
  } else {
    dir = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

}  // namespace

// ENOENT is split as DOS does it: for "x/y.dat" a missing "x" gives pathNotFound, a missing
// "y.dat" fileNotFound. Without a path or a directory part it is fileNotFound. Must get errno as
// saved by the caller's argument, since stat changes it.
int dosErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case 0:
      return dosError::none;
    case ENOENT: {
      if (!path.empty()) {
        std::string dir, name;
        splitPath(path, dir, name);
        struct stat st {};
        if (!dir.empty() && (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
          return dosError::pathNotFound;
      }
      return dosError::fileNotFound;
    }
    case ENOTDIR:
      return dosError::pathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return dosError::accessDenied;
    case EMFILE:
    case ENFILE:
      return dosError::tooManyOpenFiles;
    // A lock conflict may also arrive as EACCES, which means accessDenied here; lock() therefore
    // sorts that case out itself.
    case EAGAIN:
      return dosError::lockViolation;
    case EBADF:
      return dosError::invalidHandle;
    case ENOSPC:
    case EDQUOT:
      return dosError::diskFull;
    case EEXIST:
      return dosError::fileExists;
    default:
      return dosError::generalFailure;
  }
}

int PosixFiles::open(const std::string& path, Access access, Share share, unsigned flags,
                     Handle& handle) {
  handle = noHandle;
  // Read and write whatever `access` says: the guard is an exclusive lock, which needs a writable
  // descriptor, and the shared sentinel locks need a readable one.
  int oflags = O_CLOEXEC | O_RDWR;
  if (flags & createFile) oflags |= O_CREAT;
  if (flags & appendOnly) oflags |= O_APPEND;
  if (flags & createNew) oflags |= O_CREAT | O_EXCL;
  int fd = ::open(path.c_str(), oflags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // Not writable by us: a read-only open of someone else's file can still proceed.
    if (access != Access::read) return dosErrorFromErrno(errno, path);
    fd = ::open(path.c_str(), (oflags & ~(O_RDWR | O_CREAT | O_APPEND)) | O_RDONLY);
  }
  if (fd < 0) return dosErrorFromErrno(errno, path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // After a failed fstat the zeroed mode is no directory, so that case ends as generalFailure.
    return S_ISDIR(st.st_mode) ? dosError::accessDenied : dosError::generalFailure;
  }
  const bool writable = (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  // Leaves before any share mode is tested or taken, and before truncation: such a handle neither
  // blocks other openers nor is blocked by them.
  if (flags & lockOnly) {
    handle = fd;
    return dosError::none;
  }

  const bool wantsRead = access != Access::write;
  const bool wantsWrite = access != Access::read;
  // Compatibility mode is treated like denyAll.
  const bool deniesRead =
      share == Share::compatibility || share == Share::denyAll || share == Share::denyRead;
  const bool deniesWrite =
      share == Share::compatibility || share == Share::denyAll || share == Share::denyWrite;

  // Read-only descriptions cannot take the exclusive guard; they only happen for files
  // we may not write, which no door writes either.
  const bool guarded = writable && takeGuard(fd);
  // Without the guard the test below could race with another opener, so the open is refused.
  if (writable && !guarded) {
    ::close(fd);
    return dosError::sharingViolation;
  }
  // Each wish is held against its opposite, in both directions. If the first opener reads with
  // denyWrite, a second one wanting to write meets sentinelDeniesWrite; if the first one writes, a
  // second asking for denyWrite meets sentinelWrites.
  bool conflict = (wantsRead && lockedElsewhere(fd, sentinelDeniesRead, 1)) ||
                  (wantsWrite && lockedElsewhere(fd, sentinelDeniesWrite, 1)) ||
                  (deniesRead && lockedElsewhere(fd, sentinelReads, 1)) ||
                  (deniesWrite && lockedElsewhere(fd, sentinelWrites, 1));
  if (!conflict) {
    // Shared locks, so that several openers can hold the same sentinel byte. If one cannot be
    // taken, the close below drops those already held.
    if ((wantsRead && setLock(fd, F_RDLCK, sentinelReads, 1) != 0) ||
        (wantsWrite && setLock(fd, F_RDLCK, sentinelWrites, 1) != 0) ||
        (deniesRead && setLock(fd, F_RDLCK, sentinelDeniesRead, 1) != 0) ||
        (deniesWrite && setLock(fd, F_RDLCK, sentinelDeniesWrite, 1) != 0))
      conflict = true;
  }
  // Only now that the sentinels are in place: released earlier, two conflicting openers could both
  // pass the test.
  if (guarded) setLock(fd, F_UNLCK, sentinelGuard, 1);
  if (conflict) {
    ::close(fd);
    return dosError::sharingViolation;
  }
  // Truncation waits until the share modes are settled, so a refused open leaves the data intact.
  if ((flags & truncateFile) && ftruncate(fd, 0) != 0) {
    int err = dosErrorFromErrno(errno, path);
    ::close(fd);
    return err;
  }
  handle = fd;
  return dosError::none;
}

// Closing also ends the share mode and the record locks, unless the descriptor was duplicated; no
// unlock is needed first.
void PosixFiles::close(Handle handle) {
  if (handle >= 0) ::close(handle);
}

int PosixFiles::read(Handle handle, int64_t position, void* buffer, size_t count, size_t& got) {
  got = 0;
  if (handle < 0) return dosError::invalidHandle;
  // Must come before the probe: fcntl takes length 0 as "to the end of the file and beyond", which
  // would include the sentinels of other openers.
  if (count == 0) return dosError::none;
  // Even a read lock refuses the read, since lock() may have had to settle for one.
  if (lockedElsewhere(handle, off_t(position), off_t(count))) return dosError::lockViolation;
  return peekFile(*this, handle, position, buffer, count, got);
}

// Reads without the lock probe, but only for PosixFiles; other implementations go through their
// own read. The read above calls this with itself, so the cast succeeds and the two do not
// recurse. At the end of the file `got` is short or 0 and the result is still none.
int peekFile(Files& files, Handle handle, int64_t position, void* buffer, size_t count, size_t& got) {
  if (!dynamic_cast<PosixFiles*>(&files)) return files.read(handle, position, buffer, count, got);
  got = 0;
  if (handle < 0) return dosError::invalidHandle;
  while (true) {
    ssize_t n = ::pread(handle, buffer, count, off_t(position));
    if (n >= 0) {
      got = size_t(n);
      return dosError::none;
    }
    if (errno != EINTR) return errno == EIO ? dosError::readFault : dosErrorFromErrno(errno);
  }
}

int PosixFiles::write(Handle handle, int64_t position, const void* data, size_t count) {
  if (handle < 0) return dosError::invalidHandle;
  if (count == 0) return dosError::none;
  const bool append = (fcntl(handle, F_GETFL) & O_APPEND) != 0;
  // An append ignores `position`, so a probe of that range would say nothing about where the data
  // lands.
  if (!append && lockedElsewhere(handle, off_t(position), off_t(count)))
    return dosError::lockViolation;
  const char* p = static_cast<const char*>(data);
  size_t left = count;
  off_t at = off_t(position);
  // The system may accept only part, so the rest is tried again from where it stopped. On an error
  // the bytes already written stay in the file.
  while (left > 0) {
    // With O_APPEND Linux writes at the end whatever the offset: atomic appends for logs.
    ssize_t n = append ? ::write(handle, p, left) : ::pwrite(handle, p, left, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? dosError::writeFault : dosErrorFromErrno(errno);
    }
    if (n == 0) return dosError::diskFull;
    p += n;
    left -= size_t(n);
    at += n;
  }
  return dosError::none;
}

int PosixFiles::lock(Handle handle, int64_t position, int64_t length) {
  if (handle < 0) return dosError::invalidHandle;
  if (setLock(handle, F_WRLCK, off_t(position), off_t(length)) == 0) return dosError::none;
  if (errno == EBADF) {
    // A read-only description cannot hold a write lock; a read lock still keeps
    // writers out.
    if (setLock(handle, F_RDLCK, off_t(position), off_t(length)) == 0) return dosError::none;
  }
  // Both codes mean that someone else holds the range; the general mapping would report EACCES as
  // accessDenied.
  return errno == EAGAIN || errno == EACCES ? dosError::lockViolation : dosErrorFromErrno(errno);
}

// Releasing a range that is not locked succeeds too.
int PosixFiles::unlock(Handle handle, int64_t position, int64_t length) {
  if (handle < 0) return dosError::invalidHandle;
  if (setLock(handle, F_UNLCK, off_t(position), off_t(length)) == 0) return dosError::none;
  return dosErrorFromErrno(errno);
}

// Takes nothing, and locks made through this same handle do not count. Unlike lockedElsewhere, a
// failed query is reported as an error.
int PosixFiles::testLock(Handle handle, int64_t position, int64_t length) {
  if (handle < 0) return dosError::invalidHandle;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(position);
  fl.l_len = off_t(length);
  if (fcntl(handle, F_OFD_GETLK, &fl) != 0) return dosErrorFromErrno(errno);
  return fl.l_type == F_UNLCK ? dosError::none : dosError::lockViolation;
}

int64_t PosixFiles::size(Handle handle) {
  struct stat st {};
  if (handle < 0 || fstat(handle, &st) != 0) return -1;
  return int64_t(st.st_size);
}

// Growing fills the new part with zero bytes.
int PosixFiles::setSize(Handle handle, int64_t length) {
  if (handle < 0) return dosError::invalidHandle;
  if (length < 0) return dosError::generalFailure;
  while (ftruncate(handle, off_t(length)) != 0) {
    if (errno != EINTR) return errno == EIO ? dosError::writeFault : dosErrorFromErrno(errno);
  }
  return dosError::none;
}

bool PosixFiles::fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFiles::directoryExists(const std::string& path) {
  struct stat st {};
  // An empty path stands for the current directory.
  std::string p = path.empty() ? "." : withoutTrailingSlash(path);
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t PosixFiles::fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

// Finds a name in other letter case: "data/USERS.DAT" may yield "data/users.dat". An exact match
// wins, otherwise the first one in directory order. Only the last component is searched, so the
// directory must be spelled right. With no match the path returns unchanged.
std::string PosixFiles::resolve(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return path;
  std::string dir, name;
  splitPath(path, dir, name);
  if (name.empty()) return path;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return path;
  std::string found;
  while (struct dirent* e = ::readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found.empty() ? path : dir + found;
}

// Wildcards work in the last component only, and results keep the pattern's directory prefix.
std::vector<std::string> PosixFiles::find(const std::string& pattern) {
  std::vector<std::string> out;
  std::string dir, name;
  splitPath(pattern, dir, name);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  while (struct dirent* e = ::readdir(d)) {
    // Skips "." and ".." along with hidden files.
    if (e->d_name[0] == '.') continue;
    if (!dosWildcardMatch(name, e->d_name)) continue;
    std::string full = dir + e->d_name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(full);
  }
  ::closedir(d);
  // readdir gives no particular order; sorting by bytes makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

int PosixFiles::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? dosError::none : dosErrorFromErrno(errno, path);
}

// An existing `to` is replaced in one step.
int PosixFiles::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? dosError::none : dosErrorFromErrno(errno, from);
}

int64_t PosixFiles::freeSpace(const std::string& directory) {
  struct statvfs sv {};
  std::string p = directory.empty() ? "." : withoutTrailingSlash(directory);
  if (::statvfs(p.c_str(), &sv) != 0) return -1;
  // f_bavail counts what unprivileged users may still take, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  return int64_t(sv.f_bavail) * int64_t(sv.f_frsize);
}

int PosixFiles::setFileTime(const std::string& path, std::time_t when) {
  struct timespec times[2];
  // Sets the access time and the modification time alike, in whole seconds.
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? dosError::none
                                                           : dosErrorFromErrno(errno, path);
}

std::time_t PosixFiles::fileTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

// Makes one level only; a missing parent gives pathNotFound. An existing name counts as success,
// so callers may repeat the call.
int PosixFiles::makeDirectory(const std::string& path) {
  std::string p = withoutTrailingSlash(path);
  if (::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST) return dosError::none;
  return dosErrorFromErrno(errno, p);
}

bool PosixFiles::locksWork(const std::string& directory) {
  // `directory` must end in a slash or be empty, as the name is simply appended. The process id
  // keeps programs testing at the same time apart.
  std::string scratch = directory + ".gabbler-lock-test." + std::to_string(::getpid());
  int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = setLock(fd, F_WRLCK, 0, 1) == 0;
  ::close(fd);
  ::unlink(scratch.c_str());
  return ok;
}

std::string PosixFiles::canonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath needs the whole path to exist; for anything it cannot resolve the result is empty.
  if (path.empty() || ::realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

}  // namespace gabbler::platform
