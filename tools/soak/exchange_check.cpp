/*
 * Turns the raw bytes of the chat exchange files into member records and tests them against each
 * other and against the previous look. `readSnapshot` collects the bytes, `membersOf` cuts the
 * chat records into slots at fixed offsets, and `check` compares those slots with the channel
 * marks, the live lines and the text records. Only the text rule needs history: `check` reads it
 * from the caller's `CheckerState` and replaces it before returning, so one state must be passed
 * through successive looks in order.
 */
#include "tools/soak/exchange_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "common/liveness.hpp"

namespace gabbler::soak {

namespace {

constexpr size_t chatRecordLength = 755;  // 51 + 44 x 16 member slots
constexpr int memberSlots = 16;
constexpr size_t textRecordLength = 252;
constexpr int lastGeneration = 250;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Replaces what `bytes` held. An empty file still counts as read; only a failed open gives false.
bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Gives 0 to 255, or -1 past the end, so a short file reads as "no mark" instead of failing. The
// cast to uint8_t keeps bytes above 127 from turning negative.
int byteAt(const std::string& bytes, size_t at) { return at < bytes.size() ? int(uint8_t(bytes[at])) : -1; }

// How far generation `now` is ahead of `before` (0 = the same); a fresh record's 0 counts
// as the start of the round.
int generationsAhead(int before, int now) {
  if (before == now) return 0;
  if (before == 0) return now;
  // Wraps within 1 to 250: from 249 to 2 is (2 - 249 + 250) % 250 = 3 ahead, while a step back
  // from 5 to 4 comes out as 249.
  return (now - before + lastGeneration) % lastGeneration;
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::unmarkedChannel: return "member's channel not marked";
    case Kind::foreignChannel: return "member's channel marked by another line";
    case Kind::deadMember: return "member without a live door";
    case Kind::channelTwice: return "channel or line taken twice";
    case Kind::memberCount: return "member slots do not match";
    case Kind::textBackwards: return "text record went backwards";
  }
  // Reached only by a value outside the enumeration; without a default label, compilers can warn
  // when a new kind has no text here.
  return "?";
}

std::vector<Member> membersOf(const std::string& chats, int chatCount, std::set<int>* unpacked) {
  std::vector<Member> members;
  for (int k = 1; k <= chatCount; ++k) {
    const size_t record = size_t(k - 1) * chatRecordLength;
    bool ended = false;
    for (int i = 1; i <= memberSlots; ++i) {
      // A slot is 44 bytes: two 20-byte name fields, the channel at 40 and the line in two bytes
      // from 42, low byte first. In chat 2, slot 3 starts at 755 + 51 + 88 = 894.
      const size_t at = record + 51 + size_t(i - 1) * 44;
      if (at + 44 > chats.size()) break;
      const std::string names = chats.substr(at, 40);
      if (names == std::string(40, ' ')) {
        ended = true;
        continue;
      }
      // A used slot behind a free one is left out of the members, so the other rules don't see it;
      // its chat is noted once, however many such slots it has.
      if (ended) {
        if (unpacked) unpacked->insert(k);
        continue;
      }
      Member m;
      m.chat = k;
      m.slot = i;
      m.name = trimmed(names.substr(0, 20)) + " " + trimmed(names.substr(20, 20));
      m.channel = byteAt(chats, at + 40);
      m.line = byteAt(chats, at + 42) | (byteAt(chats, at + 43) << 8);
      members.push_back(m);
    }
  }
  return members;
}

std::vector<Violation> check(const Snapshot& s, int chatCount, const std::set<int>& live,
                             const std::set<int>& reentered, CheckerState& state) {
  std::vector<Violation> found;
  auto report = [&](Kind kind, const std::string& detail) { found.push_back({kind, detail}); };
  std::set<int> unpacked;
  const std::vector<Member> members = membersOf(s.chats, chatCount, &unpacked);
  for (int k : unpacked) report(Kind::memberCount, "chat " + std::to_string(k) + ": a used slot after a free one");

  std::map<int, std::string> channelHolder;
  for (const Member& m : members) {
    const std::string who = m.name + " (line " + std::to_string(m.line) + ", chat " + std::to_string(m.chat) +
                            ", channel " + std::to_string(m.channel) + ")";
    // Channel 0 and a channel beyond the end of the file both give -1, which is reported as
    // unmarked just like a 0 byte.
    const int marked = m.channel >= 1 ? byteAt(s.channels, size_t(m.channel - 1)) : -1;
    const int expected = m.line == 0 ? 255 : m.line;
    if (marked <= 0)
      report(Kind::unmarkedChannel, who);
    else if (marked != expected)
      report(Kind::foreignChannel, who + " is marked by line " + std::to_string(marked));
    if (!live.count(m.line)) report(Kind::deadMember, who);
    // `emplace` keeps the first holder, so a third member on the same channel is reported against
    // the first as well.
    auto [at, fresh] = channelHolder.emplace(m.channel, who);
    if (!fresh) report(Kind::channelTwice, "channel " + std::to_string(m.channel) + ": " + at->second + " and " + who);
  }

  std::map<int, int> channelOfLine;
  int marked = 0;
  for (size_t c = 0; c < s.channels.size(); ++c) {
    const int line = byteAt(s.channels, c);
    if (line == 0) continue;
    // Counted before dead marks are skipped: a killed door can leave both its slot and its mark,
    // and the comparison with the member slots needs both.
    ++marked;
    if (c < s.held.size() && s.held[c] == '0') continue;
    auto [at, fresh] = channelOfLine.emplace(line, int(c) + 1);
    if (!fresh)
      report(Kind::channelTwice, "line " + std::to_string(line) + " holds channels " + std::to_string(at->second) +
                                     " and " + std::to_string(c + 1));
  }
  if (int(members.size()) > marked)
    report(Kind::memberCount, std::to_string(members.size()) + " member slots but " + std::to_string(marked) +
                                  " marked channels");

  // Text records of the members now; a member who left (or entered again) starts afresh.
  std::map<std::pair<int, int>, std::pair<int, int>> now;
  for (const Member& m : members) {
    const size_t at = size_t(m.channel - 1) * textRecordLength;
    // Channel 0 makes `at` wrap around, so the channel test must come before `at` is used.
    if (m.channel < 1 || at + 2 > s.text.size()) continue;
    const std::pair<int, int> key{m.channel, m.line};
    const std::pair<int, int> record{byteAt(s.text, at), byteAt(s.text, at + 1)};
    // Stored before any comparison is skipped, so a new or re-entered member has a starting point
    // for the next look.
    now[key] = record;
    auto before = state.text.find(key);
    if (before == state.text.end() || reentered.count(m.line)) continue;
    const auto [generation, length] = before->second;
    const int ahead = generationsAhead(generation, record.first);
    // A writer shifts at most once a flush; a look a second later sees a few shifts at most,
    // never half a round: more than that is a step back.
    const bool back = record.first == 0 ? generation != 0 || record.second < length
                                        : ahead > lastGeneration / 2 || (ahead == 0 && record.second < length);
    if (back)
      report(Kind::textBackwards, m.name + " (channel " + std::to_string(m.channel) + "): generation " +
                                      std::to_string(generation) + " length " + std::to_string(length) + " then " +
                                      std::to_string(record.first) + " length " + std::to_string(record.second));
  }
  // Replacing the whole map, not merging into it, is what forgets members who have left.
  state.text = std::move(now);
  return found;
}

// Which channels' liveness locks a live door holds (the kernel drops a dead door's locks).
static bool readHeld(const std::string& path, size_t channels, std::string& held) {
  // Held is the default: if the open or a lock query fails, or the channel lies beyond
  // `livenessChannels`, the mark keeps counting.
  held.assign(channels, '1');
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  for (size_t c = 0; c < channels && c < size_t(livenessChannels); ++c) {
    // The zeroed structure also sets l_pid to 0, which the F_OFD_ commands require.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(livenessOffset(int(c) + 1));
    fl.l_len = 1;
    // This only asks and takes no lock; the kernel sets l_type to F_UNLCK when nothing would
    // conflict.
    if (fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK) held[c] = '0';
  }
  close(fd);
  return true;
}

bool readSnapshot(const std::string& exchangeDir, Snapshot& s) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::string again;
    // Which marks are held, before the marks themselves: a channel claimed between the two
    // reads then looks dead (never counted twice), never a dead mark as held.
    std::string channelsBefore;
    if (!readFile(exchangeDir + "CHANNELS.CHT", channelsBefore) ||
        !readHeld(exchangeDir + "CHANNELS.CHT", channelsBefore.size(), s.held))
      return false;
    // The operands run left to right, so the two reads of CHATS.CHT enclose the other two files.
    if (!readFile(exchangeDir + "CHATS.CHT", s.chats) || !readFile(exchangeDir + "CHANNELS.CHT", s.channels) ||
        !readFile(exchangeDir + "CHATSTXT.CHT", s.text) || !readFile(exchangeDir + "CHATS.CHT", again))
      return false;
    // CHANNELS.CHT may have changed size since the locks were queried; channels added since then
    // count as held.
    s.held.resize(s.channels.size(), '1');
    if (again == s.chats) return true;
  }
  return true;  // always changing: the last look is as good as any
}

}  // namespace gabbler::soak
