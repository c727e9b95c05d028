/*
 * Checks names and resolves paths for downloads, partly on the text alone and partly by asking the
 * file system.
 */
#include "door/download/download_paths.hpp"

namespace gabbler {

bool nameStaysInArea(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

bool insideDirectory(platform::Files& files, const std::string& file,
                     const std::string& directory) {
  const std::string real = files.canonicalPath(file);
  const std::string base = files.canonicalPath(directory);
  // An empty canonical path on either side counts as outside.
  if (real.empty() || base.empty()) return false;
  // The closing slash keeps /files2/a from counting as inside /files; the root already ends in
  // one.
  const std::string prefix = base == "/" ? base : base + "/";
  return real.size() > prefix.size() && real.compare(0, prefix.size(), prefix) == 0;
}

std::string resolvePath(platform::Files& files, const std::string& path) {
  std::string out;
  size_t at = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    at = 1;
  }
  while (at < path.size()) {
    size_t end = path.find('/', at);
    const bool last = end == std::string::npos;
    if (last) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (!part.empty()) {
      // Each part is looked up below the parts already resolved, so they go left to right; dot
      // parts are appended without a lookup.
      out = part == "." || part == ".." ? out + part : files.resolve(out + part);
      if (!last) out += '/';
    }
    at = end + 1;
  }
  if (!path.empty() && path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}


}  // namespace gabbler
