// The exchange files: names, record positions, and opening them with retries.
//
// Six files in exchangeDir, fixed-length records, no header. The door never extends,
// truncates or re-creates them; every open uses the sharing mode of its use so that a
// whole-record rewrite of CHATS.CHT and a channel claim run alone.
//
// Results in door/exchange/: a function that reads, writes or locks a shared file gives
// bool (true: done), or the platform's DOS error code (dosError::none: done) where its
// callers tell errors apart. No caller ignores it: it retries, ends the door through
// fatalError, or, where it can do neither (on the way out, in the middle of a chat), logs
// the failure through exchangeFailed, once until the same operation works again.
#pragma once

#include <cstdint>
#include <string>

#include "door/context.hpp"
#include "platform/files.hpp"

namespace gabbler {

inline const std::string chatsFileName = "CHATS.CHT";
inline const std::string chatTextFileName = "CHATSTXT.CHT";
inline const std::string oneLinerFileName = "PRIVATE.CHT";
inline const std::string notifyFileName = "NOTIFY.CHT";
inline const std::string channelsFileName = "CHANNELS.CHT";
inline const std::string locksFileName = "LOCKS.CHT";

constexpr int chatHeaderLength = 51;
constexpr int memberSlotLength = 44;
constexpr int textRecordLength = 252;
constexpr int textAreaLength = 250;
constexpr int oneLinerRecordLength = 60;
constexpr int notifyRecordLength = 2;

// NotifyRecord codes with a meaning of their own.
constexpr uint8_t notifyEmpty = 0;
constexpr uint8_t notifyNotInChat = 255;

// Member slots per chat record: maxUsersPerChat, kept within 0..16 so that every
// instance computes the same record length from the same configuration.
int chatSlots(const EffectiveSettings& settings);
int64_t chatRecordLength(const EffectiveSettings& settings);
// Byte offsets of record k (chats, 1-based) or c (channels, 1-based).
int64_t chatRecordOffset(const EffectiveSettings& settings, int chat);
inline int64_t textRecordOffset(int channel) { return int64_t(channel - 1) * textRecordLength; }
inline int64_t oneLinerRecordOffset(int channel) {
  return int64_t(channel - 1) * oneLinerRecordLength;
}
inline int64_t notifyRecordOffset(int channel) { return int64_t(channel - 1) * notifyRecordLength; }

inline bool validChat(const Door& door, int chat) {
  return chat >= 1 && chat <= door.settings.chatCount && chat <= 20;
}
inline bool validChannel(const Door& door, int channel) {
  return channel >= 1 && channel <= door.config.maxChatters;
}
// The letter of chat k: "A" for 1.
inline std::string chatLetter(int chat) { return std::string(1, char(64 + chat)); }

inline std::string exchangePath(const Door& door, const std::string& name) {
  return door.config.exchangeDir + name;
}

// How an exchange file is opened; always read/write.
enum class ExchangeShare { shared, exclusive };

// Opens exchangeDir + name, retrying with the waiting texts between the attempts;
// ends the door with "Error opening " + path after the last attempt (see exchangeAttempts).
platform::Handle openExchangeFile(Door& door, const std::string& name, ExchangeShare share);
// The same attempts for a caller that cannot end the door (on the way out): gives
// platform::noHandle after the tenth failure and leaves the telling to the caller.
platform::Handle tryOpenExchangeFile(Door& door, const std::string& name, ExchangeShare share);

// How many attempts a retry loop makes for a failure with `error`: ten, or more while the
// file or record is only busy (held by another door).
int exchangeAttempts(int error);

// The pause between two attempts of a retry loop: the status line from the third
// attempt on, about two seconds of idle steps, the sysop's line from the second.
void waitForRetry(Door& door, const std::string& text, int attempt);

// Idle steps until `ticks` ticks have passed (or the count went backwards at midnight);
// the background steps (a running transfer among them) keep going meanwhile.
void pauseTicks(Door& door, int32_t ticks);

// A failed operation on an exchange file that the caller can neither retry now nor end
// the door for: logs `what` ("Error writing", "Error locking", ...) and the file's path,
// once until exchangeWorked reports the same operation done again.
void exchangeFailed(Door& door, const std::string& what, const std::string& name);
void exchangeWorked(Door& door, const std::string& what, const std::string& name);
// Both at once: logs a failure (once) or clears it; gives `ok`.
bool checkExchange(Door& door, bool ok, const std::string& what, const std::string& name);

// Ends the door with a message naming an exchange file that does not hold the records
// the configuration calls for (generated for fewer chats or channels).
[[noreturn]] void exchangeFileTooShort(Door& door, const std::string& name);

// True when the file at exchangeDir + name holds `length` bytes from `offset` on.
bool exchangeRecordExists(Door& door, const std::string& name, int64_t offset, int64_t length);

// HH:MM:SS of the clock now.
std::string timeOfDayText(Door& door);

}  // namespace gabbler
