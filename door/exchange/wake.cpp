/*
 * Turns chats and channels into wake-up file names, then pokes those files or lists them for the
 * wait. Poking and watching take their names from the same three builders, so both sides agree on
 * the paths. With an empty exchange directory no file is poked and the watch count is 0.
 */
#include "door/exchange/wake.hpp"

#include <cstdio>

#include "door/exchange/exchange_files.hpp"
#include "platform/idle.hpp"

namespace gabbler {

std::string chatWakeFile(const Door& door, int chat) {
  return door.config.exchangeDir + "CHAT" + chatLetter(chat) + ".WAK";
}

std::string channelWakeFile(const Door& door, int channel) {
  char name[16];
  // The remainder keeps a channel number within three digits: 7 gives CHAN007.WAK.
  std::snprintf(name, sizeof name, "CHAN%03d.WAK", channel % 1000);
  return door.config.exchangeDir + name;
}

std::string chatListWakeFile(const Door& door) { return door.config.exchangeDir + "CHATS.WAK"; }

void wakeChat(Door& door, int chat, bool listChanged) {
  if (door.config.exchangeDir.empty()) return;
  if (validChat(door, chat)) door.os.idle->poke(chatWakeFile(door, chat));
  if (listChanged) door.os.idle->poke(chatListWakeFile(door));
}

void wakeChannel(Door& door, int channel) {
  if (door.config.exchangeDir.empty() || !validChannel(door, channel)) return;
  door.os.idle->poke(channelWakeFile(door, channel));
}

const std::string* wakeFilesToWatch(Door& door, int& count) {
  ExchangeState& x = door.exchange;
  count = 0;
  if (door.config.exchangeDir.empty()) return x.wakeFiles;
  const bool inChat = x.ownChannel != 0 && validChat(door, x.currentChat);
  const int chat = inChat ? x.currentChat : 0;
  const int channel = inChat ? x.ownChannel : 0;
  // An empty first name means nothing was built yet; after that the names are rebuilt only when
  // chat or channel changes, both being 0 outside a chat.
  if (x.wakeFiles[0].empty() || chat != x.wakeChat || channel != x.wakeChannel) {
    x.wakeChat = int16_t(chat);
    x.wakeChannel = int16_t(channel);
    x.wakeFiles[0] = inChat ? chatWakeFile(door, chat) : chatListWakeFile(door);
    x.wakeFiles[1] = inChat ? channelWakeFile(door, channel) : std::string();
  }
  count = inChat ? 2 : 1;
  return x.wakeFiles;
}

}  // namespace gabbler
