// Files on Linux: DOS sharing modes and mandatory byte-range locks emulated with OFD locks.
#pragma once

#include "platform/files.hpp"

namespace gabbler::platform {

// A result of 0 from open, write and rename means success to replaceWholeFile, which passes any
// other value on as the error. OFD locks belong to the open file description and not to the
// process, so two separate opens of one file can conflict even inside one program.
class PosixFiles : public Files {
 public:
  int open(const std::string& path, Access access, Share share, unsigned flags,
           Handle& handle) override;
  // The handle comes by value, so the caller's variable keeps its old value after the close and
  // must not be used again.
  void close(Handle handle) override;
  int read(Handle handle, int64_t position, void* buffer, size_t count, size_t& got) override;
  int write(Handle handle, int64_t position, const void* data, size_t count) override;
  int lock(Handle handle, int64_t position, int64_t length) override;
  int unlock(Handle handle, int64_t position, int64_t length) override;
  int testLock(Handle handle, int64_t position, int64_t length) override;
  int64_t size(Handle handle) override;
  int setSize(Handle handle, int64_t length) override;

  bool fileExists(const std::string& path) override;
  bool directoryExists(const std::string& path) override;
  int64_t fileSize(const std::string& path) override;
  std::string resolve(const std::string& path) override;
  std::vector<std::string> find(const std::string& pattern) override;
  int remove(const std::string& path) override;
  // replaceWholeFile counts on this taking the place of an existing `to`; refusing one would break
  // it for targets that already exist.
  int rename(const std::string& from, const std::string& to) override;
  int64_t freeSpace(const std::string& directory) override;
  int setFileTime(const std::string& path, std::time_t when) override;
  std::time_t fileTime(const std::string& path) override;
  int makeDirectory(const std::string& path) override;
  bool locksWork(const std::string& directory) override;
  std::string canonicalPath(const std::string& path) override;
};

// Maps errno to the DOS error number the door reports.
int dosErrorFromErrno(int error, const std::string& path = {});

}  // namespace gabbler::platform
