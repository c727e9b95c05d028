// The Files seam: DOS-style file access on Linux.
//
// DOS gives every open a sharing mode and enforces byte-range locks on every read and
// write. The POSIX implementation emulates both with open-file-description (OFD) locks,
// which belong to the open file rather than the process and vanish when the process dies.
// Results are DOS error numbers (0 = success) so that callers keep the small integer
// outcomes the door reports ("Error 32 opening ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace gabbler::platform {

namespace dosError {
constexpr int none = 0;
constexpr int fileNotFound = 2;
constexpr int pathNotFound = 3;
constexpr int tooManyOpenFiles = 4;
constexpr int accessDenied = 5;
constexpr int invalidHandle = 6;
constexpr int writeFault = 29;
constexpr int readFault = 30;
constexpr int generalFailure = 31;
constexpr int sharingViolation = 32;
constexpr int lockViolation = 33;
constexpr int diskFull = 39;
constexpr int fileExists = 80;
}  // namespace dosError

// The few outcomes callers distinguish.
inline bool isBusy(int error) {
  return error == dosError::sharingViolation || error == dosError::lockViolation;
}

enum class Access { read, write, readWrite };

// What the open denies to other opens. Compatibility mode counts as deny-all towards
// every other open.
enum class Share { compatibility, denyAll, denyWrite, denyRead, denyNone };

enum OpenFlags : unsigned {
  openExisting = 0,
  createFile = 1,     // create when missing
  truncateFile = 2,   // empty an existing file
  appendOnly = 4,     // every write goes to the end
  createNew = 8,      // create; fileExists when the name is taken already
  // An open that takes part in no sharing mode and is used only to hold and test
  // byte-range locks (the liveness locks of the exchange), so that it never keeps another
  // open out. Reads and writes through it follow the lock rule as usual.
  lockOnly = 16,
};

using Handle = int;
constexpr Handle noHandle = -1;

class Files {
 public:
  virtual ~Files() = default;

  // Opens `path`. Fails with sharingViolation when another open's sharing mode conflicts.
  virtual int open(const std::string& path, Access access, Share share, unsigned flags,
                   Handle& handle) = 0;
  virtual void close(Handle handle) = 0;

  // Reads up to `count` bytes at `position`; `got` tells how many arrived (fewer at the
  // end of the file). Fails with lockViolation when another open holds a lock over any
  // byte of the range.
  virtual int read(Handle handle, int64_t position, void* buffer, size_t count, size_t& got) = 0;
  // Writes all `count` bytes at `position` (at the end for appendOnly opens); the same
  // lock rule as read.
  virtual int write(Handle handle, int64_t position, const void* data, size_t count) = 0;
  // Byte-range lock (DOS function 5Ch): never waits; lockViolation when taken elsewhere.
  virtual int lock(Handle handle, int64_t position, int64_t length) = 0;
  virtual int unlock(Handle handle, int64_t position, int64_t length) = 0;
  // Asks without taking anything whether another open holds a lock over any byte of the
  // range: lockViolation when one does, none when the range is free.
  virtual int testLock(Handle handle, int64_t position, int64_t length) = 0;
  // Current size of an open file, -1 on error.
  virtual int64_t size(Handle handle) = 0;
  // Cuts (or extends) an open file to `length` bytes, as DOS does with a write of zero
  // bytes at that position; for taking back an append that failed half-way.
  virtual int setSize(Handle handle, int64_t length) = 0;

  // --- names ---
  virtual bool fileExists(const std::string& path) = 0;       // a regular file
  virtual bool directoryExists(const std::string& path) = 0;  // trailing "/" allowed
  virtual int64_t fileSize(const std::string& path) = 0;      // -1 when missing
  // Files that someone else writes are looked up by exact name first and then
  // case-insensitively in the same directory. Gives the path that exists, or `path`
  // unchanged when none does.
  virtual std::string resolve(const std::string& path) = 0;
  // DOS wildcard search: `pattern` is a directory part plus a name with "*" and "?",
  // matched case-insensitively; "*.*" also matches names without a dot. Gives the full
  // paths of the normal files (regular, name not starting with "."), sorted.
  virtual std::vector<std::string> find(const std::string& pattern) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Free bytes on the file system holding `directory`, -1 when it cannot be asked.
  virtual int64_t freeSpace(const std::string& directory) = 0;
  virtual int setFileTime(const std::string& path, std::time_t when) = 0;
  // Last modification time of a file, -1 when it cannot be asked.
  virtual std::time_t fileTime(const std::string& /*path*/) { return -1; }
  virtual int makeDirectory(const std::string& path) = 0;
  // True when byte-range locks work on files in `directory` (the setup's sharing check).
  virtual bool locksWork(const std::string& directory) = 0;
  // The absolute path with every symbolic link, "." and ".." resolved; "" when the path
  // does not exist. Tells whether a file really lies inside a directory.
  virtual std::string canonicalPath(const std::string& path) = 0;
};

// --- helpers over any Files ---

// Whole-file read (shared, deny none). Gives a DOS error number.
int readWholeFile(Files& files, const std::string& path, std::string& content);
// Splits text into lines at CR LF or a bare LF; a final line without an end is kept.
std::vector<std::string> splitLines(const std::string& content);

// Name matching used by find(); exposed for tests.
bool dosWildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace gabbler::platform
