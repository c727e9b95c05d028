// The settings the door works by: the configuration as loaded, kept within its bounds, then
// switched by the command line and the start-up checks. The configuration itself stays as
// it was read.
#pragma once

#include <algorithm>

#include "common/configuration.hpp"

namespace gabbler {

struct EffectiveSettings {
  int chatCount = 2;             // chats A.., 1 to 20
  int maxUsersPerChat = 16;      // member slots of a chat record, 1 to 16
  int inactivityTimeout = 300;   // seconds; -1 = none ("/.", the sysop at his own console)
  bool pageShell = false;        // the page shell, unless "/=" switched it off
  bool downloadAllowed = false;  // unless "/)" or a missing download file switched it off
  bool useKbRatio = false;       // ratios, off for the sysop at his own console
  bool useFileRatio = false;
};

// The settings as the loaded configuration gives them, before the session's switches.
inline EffectiveSettings settingsFromConfiguration(const Configuration& c) {
  EffectiveSettings e;
  // A chat is a letter A to T and has at most 16 member slots, whatever the file says.
  e.chatCount = std::clamp<int>(c.chatCount, 1, 20);
  e.maxUsersPerChat = std::clamp<int>(c.maxUsersPerChat, 1, 16);
  e.inactivityTimeout = c.inactivityTimeout;
  e.pageShell = c.pageShellEnabled == 1;
  e.downloadAllowed = c.downloadAllowed == 1;
  e.useKbRatio = c.useKbRatio == 1;
  e.useFileRatio = c.useFileRatio == 1;
  return e;
}

}  // namespace gabbler
