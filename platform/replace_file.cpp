/*
 * Writes the new content under a second name and renames it over the target, keeping the first
 * error met.
 */
#include "platform/replace_file.hpp"

namespace gabbler::platform {

int replaceWholeFile(Files& files, const std::string& target, const std::string& temporary,
                     const std::string& content) {
  Handle h = noHandle;
  int err = files.open(temporary, Access::write, Share::denyAll, createFile | truncateFile, h);
  if (err) return err;
  err = files.write(h, 0, content.data(), content.size());
  // Runs after a failed write too, so the handle is closed before the rename or the removal.
  files.close(h);
  if (!err) err = files.rename(temporary, target);
  if (err) files.remove(temporary);
  return err;
}

}  // namespace gabbler::platform
