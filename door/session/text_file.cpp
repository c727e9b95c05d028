#include "door/session/text_file.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "door/session/log.hpp"
#include "platform/files.hpp"

namespace gabbler {

int forEachTextLine(Door& door, const std::string& path,
                    const std::function<bool(const std::string&)>& visit) {
  using namespace platform;
  Files& files = *door.os.files;
  Handle h = noHandle;
  int err = files.open(path, Access::read, Share::denyNone, openExisting, h);
  if (err) return err;
  char buffer[4096];
  int64_t position = 0;
  std::string line;
  bool pending = false;  // characters of a line not handed out yet
  bool afterCr = false;  // the previous byte was a CR: an LF now belongs to it
  bool going = true;     // the visitor wants more
  bool endMark = false;  // a ^Z was met
  while (going && !endMark) {
    size_t got = 0;
    err = files.read(h, position, buffer, sizeof buffer, got);
    if (err || got == 0) break;
    position += int64_t(got);
    for (size_t i = 0; i < got && going && !endMark; ++i) {
      char c = buffer[i];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\r' || c == '\n') {
        going = visit(line);
        line.clear();
        pending = false;
        continue;
      }
      if (c == 26) {  // DOS end-of-file mark
        endMark = true;
        break;
      }
      pending = true;
      if (line.size() < maxTextLine) line += c;
    }
  }
  if (going && pending) visit(line);
  files.close(h);
  return err;
}

std::string printableText(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

namespace {

constexpr size_t headerWidth = 79;
constexpr size_t shownWidth = 79;  // a longer line would wrap and spoil the page count
const std::string raCode = std::string(1, char(11)) + "]";

// Replaces each `code` and the one character after it by `text`.
std::string replaceCode(std::string line, const std::string& code, const std::string& text) {
  for (size_t at = line.find(code); at != std::string::npos; at = line.find(code, at + text.size()))
    line.replace(at, std::min(code.size() + 1, line.size() - at), text);
  return line;
}

// "/MESSAGE," + name + "," + line + "/" as "Message from <name> on line <line>".
std::string superBbsSender(const std::string& line, size_t marker) {
  std::string rest = line.substr(marker + 9);
  const size_t slash = rest.rfind('/');
  if (slash != std::string::npos) rest.erase(slash);
  const size_t comma = rest.rfind(',');
  if (comma == std::string::npos) return "Message from " + rest;
  return "Message from " + rest.substr(0, comma) + " on line " + rest.substr(comma + 1);
}

std::string header(const Door& door) {
  const std::string left = std::string("Gabbler ") + versionText;
  const std::string right = "   " + door.config.bbsName;
  if (left.size() + right.size() >= headerWidth) return cut(left + right, headerWidth);
  return left + std::string(headerWidth - left.size() - right.size(), ' ') + right;
}

void showHeader(Door& door) {
  clearScreen(door);
  printLine(door, header(door));
}

// The page's last line; true when the caller wants more. `key` is the key that answered.
bool pageEnd(Door& door, bool more, std::string& key) {
  printText(door, std::string(more ? "Press [ENTER] to continue  " : "Press [ENTER] when finished") +
                      std::string(39, ' ') + "[ESC] to Exit");
  while (true) {
    key = waitKey(door);
    if (door.session.exitRequested || key == std::string(1, escapeKey)) return false;
    if (key == std::string(1, enterKey)) return true;
  }
}

// A node message the other line (or the BBS) is still writing: it holds the file open
// without sharing, or has created it but written nothing yet. Shown now, it would appear
// empty and then be deleted, and the message would be lost.
bool stillBeingWritten(platform::Files& files, const std::string& path) {
  using namespace platform;
  if (files.fileSize(path) == 0) return true;
  Handle h = noHandle;
  const int err = files.open(path, Access::read, Share::denyNone, openExisting, h);
  if (err == 0) files.close(h);
  return isBusy(err);
}

// Looks (one per semaphore scan, about 5 seconds apart) a node message may still be being
// written; after that it is shown as it is, so an empty or stuck file does not stay forever.
constexpr int nodeFileLooks = 3;

}  // namespace

std::string viewerLine(const Door& door, const std::string& line, bool& endsSession) {
  endsSession = false;
  std::string out = line;
  if (isBbs(door.config, BbsType::superBbs)) {
    if (const size_t marker = out.find("/MESSAGE,"); marker != std::string::npos) {
      out = superBbsSender(out, marker);
    } else if (out.find("/END/") != std::string::npos) {
      out.clear();
    } else if (out.find("/DOWN") != std::string::npos) {
      endsSession = true;
      return "";
    }
  } else if (isBbs(door.config, BbsType::remoteAccess)) {
    out = replaceCode(out, raCode + "497", "There is a message for you from ");
    out = replaceCode(out, raCode + "496", "on node ");
    if (out.find(raCode) != std::string::npos) out.clear();
    // An empty command would match every line.
    const std::string& force = door.config.forceShellCommand;
    if (!force.empty() && out.find(force) != std::string::npos)
      out = "Another Chatter forced you into Gabbler";
  }
  return printableText(out);
}

std::string showTextFile(Door& door, const std::string& file) {
  SessionState& s = door.session;
  platform::Files& files = *door.os.files;
  const bool nodeMessage = file != s.homeDir + "CHATINFO.TXT";
  if (s.showingMessage) return {};
  if (nodeMessage && s.ownNodeFileStuck) {
    s.messageWaiting = false;
    return {};
  }
  const std::string path = files.resolve(file);
  if (!files.fileExists(path)) {
    showStatus(door, "File not found");
    writeLog(door, "File not found  (" + path + ")");
    s.messageWaiting = false;
    s.nodeFileNotReady = 0;
    return {};
  }
  if (nodeMessage && stillBeingWritten(files, path) && ++s.nodeFileNotReady < nodeFileLooks) {
    s.messageWaiting = false;  // looked at again at the next scan
    return {};
  }
  s.nodeFileNotReady = 0;
  std::string lastKey;
  const bool chatShown = s.inChat && door.windows.chatScreenUp;
  door.windows.chatScreenUp = false;
  s.showingMessage = true;
  showHeader(door);

  const int pageLines = std::max(1, s.userScreenLines - 4);
  int shown = 0;
  bool stopped = false;
  forEachTextLine(door, path, [&](const std::string& raw) {
    if (shown >= pageLines) {
      if (!pageEnd(door, true, lastKey)) {
        stopped = true;
        return false;
      }
      showHeader(door);
      shown = 0;
    }
    bool down = false;
    const std::string line = viewerLine(door, raw, down);
    if (down) {
      s.exitRequested = true;
      showLocal(door, "/DOWN found in TOLINE" + s.lineText + " file, forced exit");
      stopped = true;
      return false;
    }
    printLine(door, cut(line, shownWidth));
    ++shown;
    return true;
  });
  if (!stopped && !s.exitRequested) pageEnd(door, false, lastKey);

  if (nodeMessage) {
    s.messageWaiting = false;
    // Left in place it would be shown again and again: node messages are given up.
    if (files.remove(path) != 0) s.ownNodeFileStuck = true;
  }
  if (chatShown) redrawScreen(door);
  s.showingMessage = false;
  return lastKey;
}

}  // namespace gabbler
