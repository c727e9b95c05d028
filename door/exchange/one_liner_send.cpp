// Sending a private one-liner: the recipient's PRIVATE.CHT record and event 4 are written
// under the chat lock, and only while his NotifyRecord is empty.
#include "door/exchange/one_liner_send.hpp"

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/exchange/chat_lock.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/liveness.hpp"
#include "door/exchange/notify_records.hpp"
#include "door/screen/input.hpp"
#include "door/screen/status.hpp"
#include "door/session/log.hpp"
#include "door/session/time_check.hpp"

namespace gabbler {

namespace {

constexpr int attempts = 5;
constexpr int lineNumberLength = 3;

enum class Attempt { sent, gone, busy, failed };

// What one attempt came to; when a file failed, what was done with which file ("writing",
// PRIVATE.CHT).
struct Outcome {
  Attempt attempt = Attempt::busy;
  std::string doing, file;
  std::string error() const { return "Error " + doing + " " + file; }
};

// The other member on `lineNumber`; nullptr when none.
MemberEntry* memberOnLine(Door& door, int lineNumber) {
  ChatState& chat = door.chat;
  for (int i = 0; i + 1 < chat.memberCount && size_t(i) < chat.members.size(); ++i)
    if (chat.members[size_t(i)].lineNumber == lineNumber) return &chat.members[size_t(i)];
  return nullptr;
}

bool writeOneLinerRecord(Door& door, int channel, const std::string& text) {
  const platform::Handle h = openExchangeFile(door, oneLinerFileName, ExchangeShare::shared);
  const std::string record = padText(text, oneLinerRecordLength);
  const bool written = door.os.files->write(h, oneLinerRecordOffset(channel), record.data(),
                                            record.size()) == platform::dosError::none;
  door.os.files->close(h);
  return written;
}

// One attempt, under the chat lock. From the second on, a recipient whose door is gone
// (his record would never be emptied) counts as gone.
Outcome tryToSend(Door& door, MemberEntry& to, const std::string& text, bool firstAttempt) {
  const int chat = door.exchange.currentChat;
  const ChannelLives lives = firstAttempt ? ChannelLives{} : readChannelLives(door);
  lockChat(door, chat);
  Outcome result;
  uint8_t code = 0;
  if (!readNotifyCode(door, to.channel, code)) {
    result = {Attempt::failed, "reading", notifyFileName};
  } else if (code == notifyEmpty) {
    if (!writeOneLinerRecord(door, to.channel, text))
      result = {Attempt::failed, "writing", oneLinerFileName};
    else if (!writeNotify(door, to.channel, NotifyRecord{event::oneLiner, uint8_t(door.exchange.ownChannel)}))
      result = {Attempt::failed, "writing", notifyFileName};
    else
      result.attempt = Attempt::sent;
  } else if (code == notifyNotInChat || memberIsDead(lives, to.channel, to.lineNumber)) {
    result.attempt = Attempt::gone;
  }
  unlockChat(door, chat);
  return result;
}

}  // namespace

void sendOneLiner(Door& door) {
  SessionState& s = door.session;
  if (s.securityLevel < door.config.levelPrivateOneLiner) {
    showStatus(door, "Your securitylevel is too low");
    return;
  }
  if (asciiMode(door.terminal)) {
    showStatus(door, "Not possible in Ascii-mode, please try Ansi or Avatar");
    return;
  }
  if (door.chat.memberCount < 2) {
    showStatus(door, "No other chatters present to send it to");
    return;
  }
  showStatus(door, "Send private oneliner to other chatter in this! chat");
  const int row = door.input.promptRow;
  const std::string line = readLine(door, "Send to (BBSLine) : ", lineNumberLength, zone::digits, row);
  if (s.exitRequested) return;
  MemberEntry* to = memberOnLine(door, int(numberPrefix(line)));
  if (to == nullptr) {
    showStatus(door, "BBSLine not in this chat, try again");
    return;
  }
  if (to->notResponding) {
    showStatus(door, "That user has just left");
    return;
  }
  const std::string text = readLine(door, "Message: ", oneLinerRecordLength, zone::general, row);
  if (s.exitRequested) return;
  const std::string name = to->firstName + " " + to->lastName;

  // A file that cannot be read or written is no sign of the recipient: the sender is told
  // what failed, and the recipient stays one to send to.
  Outcome outcome;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    outcome = to->notResponding ? Outcome{Attempt::gone, {}, {}} : tryToSend(door, *to, text, attempt == 1);
    checkTimeAndSemaphores(door);
    if (outcome.attempt == Attempt::sent) {
      door.oneLiner.pendingReceipt = to->channel;
      const std::string sent = "Private one-liner sent to " + name;
      showLocal(door, sent);
      showLocal(door, "One-liner: " + text);
      showStatus(door, sent);
      return;
    }
    if (outcome.attempt == Attempt::gone) {
      to->notResponding = true;
      showStatus(door, "Chatter is no longer present");
      return;
    }
    if (s.exitRequested) return;
    // Meanwhile the own record is emptied, as in a broadcast: the recipient may be waiting
    // to tell us something himself, and so may the others. (He may have left, too.)
    pollEvents(door);
    waitForRetry(door, outcome.attempt == Attempt::failed ? outcome.error() : name + " is not responding",
                 attempt);
  }
  if (outcome.attempt == Attempt::failed) {
    writeLog(door, "Error " + outcome.doing + " " + exchangePath(door, outcome.file) + ", one-liner to " +
                       name + " not sent");
    showStatus(door, outcome.error() + ", message not sent");
    return;
  }
  showStatus(door, to->lastName + " is not responding, message not sent");
  to->notResponding = true;
}

}  // namespace gabbler
