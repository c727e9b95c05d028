// Exchange-file state of the instance: current chat, own channel, open files, spy log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace gabbler {

struct ExchangeState {
  int16_t currentChat = 0;  // chat number k the instance is looking at or is in
  int16_t ownChannel = 0;   // the claimed channel, 0 while none
  bool spyLogOpen = false;
  int16_t spyOpenFailures = 0;  // failed spy-log opens since the door started
  bool departing = false;       // departChat runs (guards a second call from the exit path)
  // Failures on exchange files already logged ("Error writing CHATSTXT.CHT"), each kept
  // until the same operation works again, so a failure repeated every pass is logged once.
  std::vector<std::string> failuresLogged;

  platform::Handle chatsFile = platform::noHandle;   // CHATS.CHT during one look or change
  platform::Handle locksFile = platform::noHandle;   // LOCKS.CHT from lockChat to unlockChat
  platform::Handle chatText = platform::noHandle;    // CHATSTXT.CHT for the stay in a chat
  platform::Handle notifyFile = platform::noHandle;  // NOTIFY.CHT for the stay in a chat
  platform::Handle spyLog = platform::noHandle;      // the spy log while a batch is written
  // CHANNELS.CHT opened for locks only, holding the own channel's liveness lock from
  // claimChannel to releaseChannel.
  platform::Handle livenessFile = platform::noHandle;
  // The wake-up files the door sleeps on (door/exchange/wake.hpp), for chat and channel.
  std::string wakeFiles[2];
  int16_t wakeChat = -1;
  int16_t wakeChannel = -1;
  // CHATS.CHT was written during the current open: its close wakes the chat's members.
  bool chatsWritten = false;
  int16_t chatsWrittenChat = 0;
};

}  // namespace gabbler
