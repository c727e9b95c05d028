#include "door/exchange/chat_settings.hpp"

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/exchange_files.hpp"
#include "door/exchange/wake.hpp"
#include "door/screen/input.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/screen/status.hpp"

namespace gabbler {

namespace {

constexpr int64_t subjectOffset = 11;
constexpr size_t subjectLength = 40;

// One field of the current chat's record, written under a short shared open (the record
// is not rewritten as a whole, so members who join meanwhile are kept).
void writeChatField(Door& door, int64_t offset, const void* bytes, size_t length) {
  openChats(door, ExchangeShare::shared);
  const int error = door.os.files->write(
      door.exchange.chatsFile, chatRecordOffset(door.settings, door.exchange.currentChat) + offset,
      bytes, length);
  if (error == platform::dosError::none) chatsChanged(door, door.exchange.currentChat);
  closeChats(door);
  checkExchange(door, error == platform::dosError::none, "Error writing", chatsFileName);
}

}  // namespace

void changeSubject(Door& door) {
  const int k = door.exchange.currentChat;
  const auto& fixed = door.session.fixedSubject;
  if (k >= 1 && size_t(k) <= fixed.size() && !fixed[size_t(k - 1)].empty()) {
    showStatus(door, "Subject is fixed, no change possible");
    return;
  }
  if (asciiMode(door.terminal)) {
    showStatus(door, "Not possible in Ascii-mode, please try Ansi or Avatar");
    return;
  }
  preparePrompt(door);
  const std::string subject =
      readLine(door, "Subject for your chat : ", int(subjectLength), zone::text, door.input.promptRow);
  if (door.session.exitRequested) return;
  door.chat.subject = trimRight(printableText(subject));
  uint8_t field[subjectLength];
  putText(field, door.chat.subject, subjectLength);
  writeChatField(door, subjectOffset, field, sizeof field);
  broadcastEvent(door, event::subjectChanged);
}

void togglePrivate(Door& door) {
  if (door.session.securityLevel < door.config.levelPrivateChat) {
    showStatus(door, "Turning Chat Private is not allowed");
    return;
  }
  // Anything but 1 in the record counts as private, as the chat list shows it.
  door.chat.openFlag = door.chat.openFlag == 1 ? 0 : 1;
  const uint8_t flag = uint8_t(door.chat.openFlag);
  writeChatField(door, 0, &flag, 1);
  showStatus(door, door.chat.openFlag == 1 ? "Turned Private OFF" : "Turned Private ON");
  broadcastEvent(door, event::privateToggled);
}

}  // namespace gabbler
