/*
 * Keeps other instances from writing the same chat by locking one byte, with the handle kept in
 * door.exchange.locksFile from lockChat to unlockChat. A second lockChat in between would
 * overwrite that handle.
 */
#include "door/exchange/chat_lock.hpp"

#include "door/exchange/exchange_files.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

void lockChat(Door& door, int chat) {
  Handle h = openExchangeFile(door, locksFileName, ExchangeShare::shared);
  door.exchange.locksFile = h;
  for (int attempt = 1;; ++attempt) {
    const int error = door.os.files->lock(h, chat - 1, 1);
    if (error == dosError::none) break;
    if (attempt >= exchangeAttempts(error)) {
      door.os.files->close(h);
      // Cleared before fatalError, so an unlockChat called after this finds no handle and returns.
      door.exchange.locksFile = noHandle;
      fatalError(door, "Error Locking " + exchangePath(door, locksFileName));
    }
    waitForRetry(door, "Waiting for access to a file", attempt + 1);
  }
}

void unlockChat(Door& door, int chat) {
  Handle h = door.exchange.locksFile;
  if (h == noHandle) return;
  door.os.files->unlock(h, chat - 1, 1);
  door.os.files->close(h);
  door.exchange.locksFile = noHandle;
}

}  // namespace gabbler
