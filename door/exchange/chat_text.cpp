/*
 * Keeps the handles of both files in door.exchange, where noHandle means closed, and locks the own
 * text record through the chatText handle. unlockOwnText therefore has to run before
 * closeChatText; afterwards it reports success without unlocking anything.
 */
#include "door/exchange/chat_text.hpp"

#include "door/exchange/exchange_files.hpp"

namespace gabbler {

using namespace platform;

void openChatText(Door& door) {
  door.exchange.chatText = openExchangeFile(door, chatTextFileName, ExchangeShare::shared);
  door.exchange.notifyFile = openExchangeFile(door, notifyFileName, ExchangeShare::shared);
}

void closeNotifyFile(Door& door) {
  if (door.exchange.notifyFile == noHandle) return;
  door.os.files->close(door.exchange.notifyFile);
  // Makes a second close harmless, and from here on broadcastEvent and pollEvents return at once
  // because they test this handle.
  door.exchange.notifyFile = noHandle;
}

void closeChatText(Door& door) {
  if (door.exchange.chatText == noHandle) return;
  door.os.files->close(door.exchange.chatText);
  door.exchange.chatText = noHandle;
}

bool lockOwnText(Door& door) {
  if (door.exchange.chatText == noHandle || door.exchange.ownChannel == 0) return true;
  return door.os.files->lock(door.exchange.chatText, textRecordOffset(door.exchange.ownChannel),
                             1) == dosError::none;
}

bool unlockOwnText(Door& door) {
  if (door.exchange.chatText == noHandle || door.exchange.ownChannel == 0) return true;
  return door.os.files->unlock(door.exchange.chatText,
                               textRecordOffset(door.exchange.ownChannel), 1) == dosError::none;
}

}  // namespace gabbler
