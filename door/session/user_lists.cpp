#include "door/session/user_lists.hpp"

#include "common/text.hpp"
#include "door/session/log.hpp"
#include "door/session/text_file.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

// How a line of the list is turned into a token.
enum class Form { underscores, asWritten };

std::string listToken(const std::string& line, Form form) {
  std::string token = upper(trim(line));
  if (form == Form::underscores) token = replaceAll(token, " ", "_");
  return token;
}

// Calls `matched` for every line equal to `userToken` until it returns false. A missing
// or unreadable file has no entries. Gives true when a line matched.
template <class F>
bool scanList(Door& door, const std::string& path, Form form, const std::string& userToken,
              F&& matched) {
  bool any = false;
  forEachTextLine(door, door.os.files->resolve(path), [&](const std::string& line) {
    if (listToken(line, form) != userToken) return true;
    any = true;
    return matched();
  });
  return any;
}

// The SuperBBS file that replaces one of ours, when the BBS has it.
std::string superBbsList(Door& door, const std::string& name, const std::string& ours) {
  if (!isBbs(door.config, BbsType::superBbs)) return {};
  const std::string path = door.os.files->resolve(door.session.bbsEnvDir + name);
  if (!door.os.files->fileExists(path)) return {};
  if (!door.session.localView) printPlainLine(door, "> Using " + name + " instead of " + ours);
  return path;
}

}  // namespace

void readUserControlFiles(Door& door, const std::string& userToken) {
  SessionState& s = door.session;
  std::string noChat = superBbsList(door, "NOCHAT.CTL", "GBNOCHAT.CTL");
  scanList(door, noChat.empty() ? s.noChatFile : noChat, Form::underscores, userToken, [&] {
    s.notAllowed = true;
    printBulletLine(door, "User is not allowed to enter Gabbler");
    return true;
  });
  const bool anyHour = scanList(door, s.page24File, Form::asWritten, userToken, [&] {
    door.paging.page24Hours = true;
    printBulletLine(door, "User can page 24 hours a day");
    return false;
  });
  if (anyHour) return;
  std::string noPage = superBbsList(door, "NOYELL.CTL", "GBNOPAGE.CTL");
  scanList(door, noPage.empty() ? s.noPageFile : noPage, Form::underscores, userToken, [&] {
    door.paging.noPaging = true;
    printBulletLine(door, "User is not allowed to page you");
    return false;
  });
}

void readSpyList(Door& door, const std::string& userToken) {
  SessionState& s = door.session;
  scanList(door, s.spyListFile, Form::asWritten, userToken, [&] {
    s.spyMode = true;
    s.spyFromControlFile = true;
    writeLog(door, "Spymode activated for all chats with " + userToken);
    return false;
  });
}

}  // namespace gabbler
