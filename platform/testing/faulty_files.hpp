// Fault injection through the Files seam: a wrapper over real Files that fails the Nth
// call of a chosen kind with a chosen DOS error, for the tests of retry paths and of
// what every writer leaves behind when the disk, the lock or the network fails.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace gabbler::platform {

enum class FileCall { open, read, write, lock, rename, freeSpace, setSize, remove };

class FaultyFiles : public Files {
 public:
  explicit FaultyFiles(Files& real) : real_(real) {}

  // The `nth` call of `kind` from now on (1 = the next) fails with `error`. `pathPart`,
  // when given, counts only calls on paths containing it (handles are followed from
  // their open). A failing write first writes `partialBytes` of its data, as a disk that
  // fills up half-way does.
  void failNth(FileCall kind, int nth, int error, const std::string& pathPart = "",
               size_t partialBytes = 0);
  // The same, and every later call of `kind` on such paths fails too (a disk gone bad).
  void failFromNth(FileCall kind, int nth, int error, const std::string& pathPart = "");
  // True once the planned failure has happened.
  bool fired() const { return fired_; }
  // Calls of `kind` seen since the last failNth (those that match its path part).
  int calls(FileCall kind) const;

  int open(const std::string& path, Access access, Share share, unsigned flags,
           Handle& handle) override;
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
  std::string canonicalPath(const std::string& path) override;
  std::vector<std::string> find(const std::string& pattern) override;
  int remove(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int64_t freeSpace(const std::string& directory) override;
  int setFileTime(const std::string& path, std::time_t when) override;
  int makeDirectory(const std::string& path) override;
  bool locksWork(const std::string& directory) override;

 private:
  // True when this call is the one to fail.
  bool strikes(FileCall kind, const std::string& path);
  std::string pathOf(Handle handle) const;

  Files& real_;
  std::map<Handle, std::string> paths_;
  std::map<FileCall, int> counts_;
  FileCall kind_ = FileCall::open;
  int nth_ = 0;
  int error_ = 0;
  std::string pathPart_;
  size_t partialBytes_ = 0;
  bool fired_ = false;
  bool persistent_ = false;
};

}  // namespace gabbler::platform
