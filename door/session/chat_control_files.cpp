#include "door/session/chat_control_files.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/screen/status.hpp"
#include "door/session/log.hpp"
#include "platform/files.hpp"

namespace gabbler {

using namespace platform;

namespace {

constexpr size_t subjectWidth = 40;

// The lines of a control file in the program directory (found in any case), or none
// when it is missing. A read error ends the file where it happened.
bool readControlLines(Door& door, const std::string& name, std::vector<std::string>& lines) {
  const std::string path = door.os.files->resolve(door.session.homeDir + name);
  if (!door.os.files->fileExists(path)) return false;
  std::string content;
  readWholeFile(*door.os.files, path, content);
  lines = splitLines(content);
  for (std::string& line : lines) std::replace(line.begin(), line.end(), '\t', ' ');
  return true;
}

// Chat number of a control line: its first character's code - 64 (A = 1).
int lineChat(const std::string& line) {
  return line.empty() ? 0 : int(static_cast<unsigned char>(line[0])) - 64;
}

}  // namespace

void readFixedSubjects(Door& door) {
  const int chats = std::clamp<int>(door.settings.chatCount, 0, 20);
  door.session.fixedSubject.assign(size_t(chats), "");
  std::vector<std::string> lines;
  if (!readControlLines(door, "GBFIXSUB.CTL", lines)) return;
  printBulletLine(door, "Reading Fixed Subjects from " + door.session.homeDir + "GBFIXSUB.CTL");
  for (const std::string& line : lines) {
    const int chat = lineChat(line);
    if (chat < 1 || chat > chats) continue;
    door.session.fixedSubject[size_t(chat - 1)] =
        cut(trim(printableText(line.substr(1))), subjectWidth);
  }
}

int checkChatAccess(Door& door, int chat) {
  int access = 1;
  std::vector<std::string> lines;
  if (!readControlLines(door, "GBACCESS.CTL", lines)) return access;
  for (const std::string& line : lines) {
    if (lineChat(line) != chat) continue;
    std::string rest = trim(line.substr(1)) + " ";
    const size_t blank = rest.find(' ');
    if (door.session.securityLevel < numberPrefix(rest.substr(0, blank))) {
      access = 0;
      continue;
    }
    rest.erase(0, blank);
    // Flags follow only when four words of eight are there; a shorter rest is a line
    // with a level only.
    if (rest.size() <= 30) continue;
    std::array<std::string, 4> required;
    size_t at = 0;
    for (std::string& word : required) {
      at = rest.find_first_not_of(' ', at);
      if (at == std::string::npos) break;
      const size_t end = rest.find(' ', at);
      word = rest.substr(at, end - at);
      at = end;
    }
    access = door.session.securityLevel < door.config.sysopLevel
                 ? checkFlags(door, required, door.session.userFlags)
                 : 1;
  }
  return access;
}

int checkFlags(Door& door, const std::array<std::string, 4>& requiredFlags,
               const std::array<std::string, 4>& userFlags) {
  for (size_t set = 0; set < 4; ++set) {
    if (requiredFlags[set].size() != userFlags[set].size()) {
      showStatus(door, "Flagstypes don't match, please inform sysop");
      return 0;
    }
  }
  for (size_t set = 0; set < 4; ++set)
    for (size_t i = 0; i < requiredFlags[set].size(); ++i)
      if (static_cast<unsigned char>(requiredFlags[set][i]) >
          static_cast<unsigned char>(userFlags[set][i]))
        return 0;
  return 1;
}

}  // namespace gabbler
