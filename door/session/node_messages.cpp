// Writing NODEn.RA and TOLINEn. The file is created exclusively: a message the other line
// has not read yet is never overwritten, and of two lines sending at once one wins and the
// other is told to try again.
#include "door/session/node_messages.hpp"

#include "common/text.hpp"
#include "door/session/text_file.hpp"
#include "platform/files.hpp"

namespace gabbler {

namespace {

const std::string crlf = "\r\n";
const char* const invitation = "Please come and join me for a Chat in Gabbler";
constexpr char raControl = 11;    // starts the BBS's text codes in a node message
constexpr char raForce = 24;      // the line is a command for the BBS to run

// SuperBBS acts on these anywhere in a line of a TOLINE file.
const char* const superBbsWords[] = {"/DOWN", "/END/", "/MESSAGE,"};

// Typed (or drop-file) text for a TOLINE file: no line ends, and none of the BBS's
// control words, whose slash becomes a backslash.
std::string superBbsText(const std::string& text) {
  std::string out = printableText(text);
  const std::string capitals = upper(out);
  for (const char* word : superBbsWords) {
    for (size_t at = capitals.find(word); at != std::string::npos; at = capitals.find(word, at + 1))
      out[at] = '\\';
  }
  return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The chat letter a forced caller's door joins: the character two places after the later
// of "/#" and "/%" in the force command; 0 when there is none.
char forcedChatLetter(const std::string& command) {
  size_t at = std::string::npos;
  for (const char* sw : {"/#", "/%"}) {
    const size_t p = command.rfind(sw);
    if (p != std::string::npos && (at == std::string::npos || p > at)) at = p;
  }
  if (at == std::string::npos || at + 2 >= command.size()) return 0;
  return command[at + 2];
}

}  // namespace

std::string nodeMessagePath(const Door& door, int line) {
  const std::string& dir = door.config.semaphoreDir;
  if (isBbs(door.config, BbsType::remoteAccess)) return dir + "NODE" + decimal(line) + ".RA";
  if (isBbs(door.config, BbsType::superBbs)) return dir + "TOLINE" + decimal(line);
  return "";
}

std::string remoteAccessMessage(const Door& door, NodeAction action, const std::string& message) {
  const SessionState& s = door.session;
  if (action == NodeAction::force) return std::string(1, raForce) + door.config.forceShellCommand + "|";
  std::string out = crlf + crlf;
  out += std::string(1, raControl) + "]497 " + printableText(s.firstName) + " " +
         printableText(s.lastName) + " " + std::string(1, raControl) + "]496 " +
         decimal(s.lineNumber) + ":" + crlf;
  if (action == NodeAction::send) {
    out += quoted(printableText(message)) + crlf;
  } else {
    out += quoted(invitation) + crlf;
    const std::string subject = trimRight(door.chat.subject);
    if (s.inChat && !subject.empty())
      out += quoted("The Chat I am in is labeled: " + printableText(subject)) + crlf;
  }
  out += crlf;
  out += std::string(1, raControl) + "]258" + std::string(1, char(1)) + crlf;
  return out;
}

std::string superBbsMessage(const Door& door, NodeAction action, const std::string& message) {
  const SessionState& s = door.session;
  std::string out = "/MESSAGE," + superBbsText(s.firstName + " " + s.lastName) + "," +
                    superBbsText(s.lineText) + "/" + crlf;
  out += (action == NodeAction::send ? superBbsText(message) : std::string(invitation)) + crlf;
  out += "/END/" + crlf;
  return out;
}

Delivery deliverNodeMessage(Door& door, int line, NodeAction action, const std::string& message) {
  using namespace platform;
  Files& files = *door.os.files;
  const std::string path = nodeMessagePath(door, line);
  if (path.empty()) return Delivery::failed;
  // The BBS may have left it under a name in another case.
  if (files.fileExists(files.resolve(path))) return Delivery::waiting;
  const std::string content = isBbs(door.config, BbsType::remoteAccess) ? remoteAccessMessage(door, action, message)
                                                       : superBbsMessage(door, action, message);
  Handle h = noHandle;
  const int err = files.open(path, Access::write, Share::denyAll, createNew, h);
  if (err == dosError::fileExists) return Delivery::waiting;
  if (err != 0) return Delivery::failed;
  const int written = files.write(h, 0, content.data(), content.size());
  files.close(h);
  if (written != 0) {
    // Half a message would be shown (or run) on the other line.
    files.remove(path);
    return Delivery::failed;
  }
  return Delivery::sent;
}

std::string deliveryStatus(const Door& door, Delivery delivery, NodeAction action,
                           const std::string& name) {
  if (delivery == Delivery::waiting) return "User has a message waiting, try again later.";
  if (delivery == Delivery::failed) return "Unable to contact user, try again later please.";
  if (action != NodeAction::force) return "Message sent on-line to " + name + ", press [ENTER]";
  std::string text = name + " forced to enter Gabbler";
  const char letter = forcedChatLetter(door.config.forceShellCommand);
  if (letter != 0) text += std::string(" in Chat ") + letter;
  return text;
}

}  // namespace gabbler
