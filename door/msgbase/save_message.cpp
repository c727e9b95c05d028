// ESC M S: the caller's window as a private message in the message base.
#include "door/msgbase/save_message.hpp"

#include "common/text.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/msgbase/hudson.hpp"
#include "door/screen/input.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/screen/status.hpp"
#include "door/screen/windows.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/log.hpp"

namespace gabbler {

namespace {

constexpr int recipientLength = 40;
constexpr int subjectLength = 30;

// Without a window of his own the caller gets no lines from ownWindowLines, which counts as empty
// too.
bool windowEmpty(Door& door) {
  for (const std::string& line : ownWindowLines(door))
    if (!line.empty()) return false;
  return true;
}

// As ESC W E does: the others' copies through the text stream, the own one here.
void emptyWindowAfterSaving(Door& door) {
  writeTypedChar(door, "\f");
  clearWindow(door, ownWindow(door));
  if (asciiMode(door.terminal)) sendString(door, "\f");
}

}  // namespace

void saveWindowAsMessage(Door& door) {
  SessionState& s = door.session;
  if (door.config.messageWritingAllowed == 0) return;
  if (windowEmpty(door)) {
    showStatus(door, "Your window is empty, no text to send");
    return;
  }
  preparePrompt(door);
  const int row = door.input.promptRow;
  std::string recipient;
  // Below this level the message can only go to the sysop, so the name is not asked for, only the
  // subject.
  if (s.securityLevel < door.config.levelSaveMessage) {
    showStatus(door, "Saving window as message to the Sysop");
    recipient = door.config.sysopName;
  } else {
    showStatus(door, "Save CURRENT text as message to another user");
    recipient = readLine(door, "Full name of user : ", recipientLength, zone::general, row);
    // An exit request during the question ends the command before the answer is used.
    if (s.exitRequested) return;
    // Compared trimmed and in capitals, so " sysop " also becomes the configured name.
    if (upper(trim(recipient)) == "SYSOP") recipient = door.config.sysopName;
  }
  recipient = trim(recipient);
  if (recipient.empty()) return;
  const std::string subject = readLine(door, "Subject of message: ", subjectLength, zone::general, row);
  // A blank subject cancels quietly; otherwise it is passed on as typed, without trimming.
  if (s.exitRequested || trim(subject).empty()) return;
  writeMessage(door, recipient, subject);
}

// The text is not a parameter: writeHudsonMessage reads it from the window through ownWindowLines,
// so the window must still hold it when this is called.
void writeMessage(Door& door, const std::string& recipient, const std::string& subject) {
  SessionState& s = door.session;
  const int result = door.config.messageBaseType == 1
                         ? writeHudsonMessage(door, recipient, subject)
                         : hudsonResult::written;
  switch (result) {
    case hudsonResult::written:
      showStatus(door, "Message saved");
      writeLog(door, s.firstName + " " + s.lastName + " wrote a message to " + recipient);
      // Comes after the write, which needs the window's rows. The failure cases below return
      // without it, so the caller keeps his text and can try again.
      emptyWindowAfterSaving(door);
      if (s.spyMode) {
        printBulletLine(door, "Message written to Spyfile");
        showLocal(door, "End of message");
      }
      ++s.messagesPosted;
      ++s.sessionMessages;
      return;
    case hudsonResult::cannotOpen:
      writeLog(door, "Unable to Open Messagebase files");
      showStatus(door, "Unable to Open Messagebase files");
      return;
    // The one failure that is not logged: someone else holds a lock at the moment, and repeating
    // the command may be enough.
    case hudsonResult::cannotLock:
      showStatus(door, "Unable to Lock Messagebase files, try again");
      return;
    // Reached when the highest number, the total or the board's count stands at 32767, or when the
    // text blocks would pass 65536: from block 65530, 6 more still fit and 7 do not.
    case hudsonResult::baseFull:
      writeLog(door, "Messagebase is full (message number 32767), message to " + recipient +
                         " not saved");
      showStatus(door, "Messagebase is full, message not saved");
      return;
    // Also the result when MSGINFO.BBS has 1 to 405 bytes, when one of the counts used is
    // negative, or when messageArea lies outside 1 to 200.
    case hudsonResult::baseDamaged:
      writeLog(door, "MSGINFO.BBS is damaged, message to " + recipient + " not saved");
      showStatus(door, "Messagebase is damaged, message not saved");
      return;
    default:
      writeLog(door, "Unable to write Messagebase files, message to " + recipient + " not saved");
      showStatus(door, "Unable to write Messagebase files, message not saved");
      return;
  }
}

}  // namespace gabbler
