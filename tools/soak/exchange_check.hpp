// The soak's invariant checker: one consistent look at the exchange files, and the rules
// that must hold in it whatever the doors are doing at that moment.
//
// Rules (each a `Kind` of violation):
//   - a member's channel is marked in CHANNELS.CHT, by his own line (unmarkedChannel,
//     foreignChannel); his line is a live door (deadMember);
//   - no channel stands in two member slots, no line holds two channels (channelTwice); a
//     mark left by a killed door (its liveness lock free) is free for the next claim and
//     does not count here;
//   - the member slots of a chat are packed from slot 1 and never outnumber the marked
//     channels (memberCount);
//   - a member's text record only moves forward while he stays: the generation goes on
//     (after 250 comes 1), the length grows within one generation (textBackwards).
// A door that enters claims its channel before it adds its slot, and removes its slot
// before it frees the channel, so every rule holds at every moment, not only at rest.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gabbler::soak {

enum class Kind { unmarkedChannel, foreignChannel, deadMember, channelTwice, memberCount, textBackwards };
const char* kindName(Kind kind);
constexpr int kindCount = 6;

struct Violation {
  Kind kind;
  std::string detail;
};

// The bytes of the three files, read so that CHATS.CHT did not change meanwhile.
struct Snapshot {
  std::string chats;     // CHATS.CHT
  std::string channels;  // CHANNELS.CHT
  std::string text;      // CHATSTXT.CHT
  // Per channel: '1' when a live door holds its liveness lock, '0' when its mark (if any)
  // is a dead door's, left for the next claim to take back. Empty: not known (every mark
  // counts as held).
  std::string held;
};

struct Member {
  int chat = 0;     // 1-based
  int slot = 0;     // 1-based
  std::string name;
  int channel = 0;
  int line = 0;
};

// The used member slots of every chat (up to the first free slot), and whether a used slot
// follows a free one in that chat.
std::vector<Member> membersOf(const std::string& chats, int chatCount, std::set<int>* unpacked = nullptr);

// What the checker remembers between two looks: the text record of every member.
struct CheckerState {
  std::map<std::pair<int, int>, std::pair<int, int>> text;  // (channel, line) -> (generation, length)
};

// Checks one snapshot. `live`: the lines with a running door, taken before the snapshot was
// read; `reentered`: lines whose callers entered a chat since the last look (their text
// records start again). Gives every violation found.
std::vector<Violation> check(const Snapshot& s, int chatCount, const std::set<int>& live,
                             const std::set<int>& reentered, CheckerState& state);

// Reads the files of `exchangeDir` (ending in "/"); CHATS.CHT is read before and after the
// others and the look is taken again when it changed. False when the files cannot be read.
bool readSnapshot(const std::string& exchangeDir, Snapshot& s);

}  // namespace gabbler::soak
