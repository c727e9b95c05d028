// Where a download may come from: a caller's file name never leaves the download areas.
#pragma once

#include <string>

#include "common/text.hpp"
#include "door/context.hpp"
#include "platform/files.hpp"

namespace gabbler {

// A typed name or pattern (or a tagged name) that stays inside the area it is looked up
// in: not empty, no "/", no "\", no "..". Absolute paths start with "/" and so fail too.
bool nameStaysInArea(const std::string& name);

// True when `file` really lies inside `directory`, after every symbolic link is followed:
// a link in an area that points elsewhere is outside.
bool insideDirectory(platform::Files& files, const std::string& file,
                     const std::string& directory);

// A path of the BBS or the sysop, each part looked up exactly and then in any case
// (Linux BBS packages write names in either). Parts that are not found stay as given.
std::string resolvePath(platform::Files& files, const std::string& path);

// A local session at the sysop's own console: the only place where a path or a target
// directory of the machine may be typed (a remote session's text comes from the caller).
inline bool sysopAtOwnConsole(const Door& door) {
  return door.session.localMode && door.session.sysopConsole;
}

}  // namespace gabbler
