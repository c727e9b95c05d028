// Which channels belong to a running door. A door holds the liveness lock of its channel
// (common/liveness.hpp) from claiming it to releasing it; a channel marked in CHANNELS.CHT
// whose lock nobody holds, and a member slot naming such a channel, were left by a door
// that was killed, lost its machine or its network share, and are cleared by the next
// door that looks.
#pragma once

#include <cstdint>
#include <vector>

#include "door/context.hpp"
#include "platform/files.hpp"

namespace gabbler {

// The channel table with what is alive: index c (1-based) of each vector.
struct ChannelLives {
  std::vector<uint8_t> mark;  // the CHANNELS.CHT byte, 0 free
  std::vector<bool> alive;    // a door holds the liveness lock of c
  bool known = false;         // the table could be read; nothing counts as dead otherwise
};

// Opens CHANNELS.CHT for holding and testing liveness locks only (no sharing mode, so it
// never keeps another open out); noHandle when it cannot be opened.
platform::Handle openLivenessFile(Door& door);
enum class Liveness { held, free, unknown };
// Whether another open holds the lock of `channel`. A test that fails (a file system
// without locks) gives unknown, which never counts as dead, so nothing is ever taken
// from a running door on a guess.
Liveness channelLiveness(Door& door, platform::Handle probe, int channel);
inline bool channelIsDead(Door& door, platform::Handle probe, int channel) {
  return channelLiveness(door, probe, channel) == Liveness::free;
}
// Reads the table and tests every marked channel.
ChannelLives readChannelLives(Door& door);

// A member slot left by a dead door: its channel is marked for his line but nobody holds
// its lock, or it is marked for another line (taken by someone else since). A slot on a
// free channel, or on one outside the table, is nobody's to judge and stays; so does
// everything when the table could not be read.
bool memberIsDead(const ChannelLives& lives, int channel, int lineNumber);

// Takes the own liveness lock on `channel` through `handle`, which stays open as
// exchange.livenessFile until dropLiveness. False when the lock cannot be taken.
bool holdLiveness(Door& door, platform::Handle handle, int channel);
// Closes the liveness file: the own channel is then free or dead for the others.
void dropLiveness(Door& door);

// A removed member of a chat: his chat, channel and line.
struct DeadMember {
  int chat = 0;
  int channel = 0;
  int lineNumber = 0;
};

// Drops every member slot, in every chat, that memberIsDead; the remaining members of each such chat are sent " has hung up"
// (event 15) with the dead member's channel as sender. Each record is rewritten under
// the exclusive open of CHATS.CHT and tested again there. Logs a line for each and then
// frees the dropped members' channels (when CHANNELS.CHT can be had at once), except
// `fromClaim`: a claim holds that file and logs the one channel it takes back itself. Does
// nothing while this door has CHATS.CHT open. Gives the members dropped.
std::vector<DeadMember> dropDeadMembers(Door& door, bool fromClaim = false);

// claimChannel's part: channel `channel`, marked for line byte `mark`, is dead. Drops
// what its door left (member slots, its notification record becomes 255, 0) and logs one
// line. CHANNELS.CHT is open exclusively by the caller. False, with nothing changed but
// the slots it could drop, when a chat still lists the channel: it is not to be taken.
bool clearDeadChannel(Door& door, int channel, uint8_t mark);

}  // namespace gabbler
