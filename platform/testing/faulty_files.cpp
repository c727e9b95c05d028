/*
 * Passes file calls on to the real Files and makes the planned ones fail. failNth or failFromNth
 * sets the plan and restarts the counts; a call that can fail then asks strikes first, which
 * counts it and decides. Calls on a handle are matched by the path noted for it at open and
 * forgotten at close. The other calls go straight through, uncounted.
 */
#include "platform/testing/faulty_files.hpp"

#include <algorithm>

namespace gabbler::platform {

void FaultyFiles::failNth(FileCall kind, int nth, int error, const std::string& pathPart,
                          size_t partialBytes) {
  kind_ = kind;
  nth_ = nth;
  error_ = error;
  pathPart_ = pathPart;
  partialBytes_ = partialBytes;
  fired_ = false;
  persistent_ = false;
  // paths_ is kept, so a handle opened before the plan is still matched by its path.
  counts_.clear();
}

void FaultyFiles::failFromNth(FileCall kind, int nth, int error, const std::string& pathPart) {
  failNth(kind, nth, error, pathPart);
  // Set last, because failNth clears it.
  persistent_ = true;
}

int FaultyFiles::calls(FileCall kind) const {
  auto it = counts_.find(kind);
  return it == counts_.end() ? 0 : it->second;
}

bool FaultyFiles::strikes(FileCall kind, const std::string& path) {
  // A call on another path is not even counted, so nth means the nth matching call. Matching calls
  // of other kinds are counted too, for calls().
  if (!pathPart_.empty() && path.find(pathPart_) == std::string::npos) return false;
  const int n = ++counts_[kind];
  // With nth 2, a single failure hits call 2 alone, a persistent one calls 2, 3 and on. Until a
  // plan is made nth_ is 0 while n starts at 1, so nothing fails.
  if (kind != kind_ || (persistent_ ? n < nth_ : fired_ || n != nth_)) return false;
  fired_ = true;
  return true;
}

std::string FaultyFiles::pathOf(Handle handle) const {
  auto it = paths_.find(handle);
  // An unknown handle gives an empty path, which only a plan without a path part matches.
  return it == paths_.end() ? std::string() : it->second;
}

int FaultyFiles::open(const std::string& path, Access access, Share share, unsigned flags,
                      Handle& handle) {
  if (strikes(FileCall::open, path)) {
    handle = noHandle;
    return error_;
  }
  const int result = real_.open(path, access, share, flags, handle);
  if (result == dosError::none) paths_[handle] = path;
  return result;
}

void FaultyFiles::close(Handle handle) {
  paths_.erase(handle);
  real_.close(handle);
}

int FaultyFiles::read(Handle handle, int64_t position, void* buffer, size_t count, size_t& got) {
  if (strikes(FileCall::read, pathOf(handle))) {
    got = 0;
    return error_;
  }
  return real_.read(handle, position, buffer, count, got);
}

int FaultyFiles::write(Handle handle, int64_t position, const void* data, size_t count) {
  if (strikes(FileCall::write, pathOf(handle))) {
    // The planned error is returned whatever this write gives. With 100 bytes to write and
    // partialBytes_ 30, the first 30 are passed on.
    if (partialBytes_ > 0) real_.write(handle, position, data, std::min(count, partialBytes_));
    return error_;
  }
  return real_.write(handle, position, data, count);
}

int FaultyFiles::lock(Handle handle, int64_t position, int64_t length) {
  if (strikes(FileCall::lock, pathOf(handle))) return error_;
  return real_.lock(handle, position, length);
}

int FaultyFiles::unlock(Handle handle, int64_t position, int64_t length) {
  return real_.unlock(handle, position, length);
}

int FaultyFiles::testLock(Handle handle, int64_t position, int64_t length) {
  return real_.testLock(handle, position, length);
}

int64_t FaultyFiles::size(Handle handle) { return real_.size(handle); }

int FaultyFiles::setSize(Handle handle, int64_t length) {
  if (strikes(FileCall::setSize, pathOf(handle))) return error_;
  return real_.setSize(handle, length);
}

bool FaultyFiles::fileExists(const std::string& path) { return real_.fileExists(path); }
bool FaultyFiles::directoryExists(const std::string& path) { return real_.directoryExists(path); }
int64_t FaultyFiles::fileSize(const std::string& path) { return real_.fileSize(path); }
std::string FaultyFiles::resolve(const std::string& path) { return real_.resolve(path); }

std::string FaultyFiles::canonicalPath(const std::string& path) {
  return real_.canonicalPath(path);
}
std::vector<std::string> FaultyFiles::find(const std::string& pattern) { return real_.find(pattern); }

int FaultyFiles::remove(const std::string& path) {
  if (strikes(FileCall::remove, path)) return error_;
  return real_.remove(path);
}

int FaultyFiles::rename(const std::string& from, const std::string& to) {
  // Only the old name is matched against the plan, not the new one.
  if (strikes(FileCall::rename, from)) return error_;
  return real_.rename(from, to);
}

int64_t FaultyFiles::freeSpace(const std::string& directory) {
  // The result is a size, not an error code, so failure shows as a negative value and error_ is
  // not used.
  if (strikes(FileCall::freeSpace, directory)) return -1;
  return real_.freeSpace(directory);
}

int FaultyFiles::setFileTime(const std::string& path, std::time_t when) {
  return real_.setFileTime(path, when);
}
int FaultyFiles::makeDirectory(const std::string& path) { return real_.makeDirectory(path); }
bool FaultyFiles::locksWork(const std::string& directory) { return real_.locksWork(directory); }

}  // namespace gabbler::platform
