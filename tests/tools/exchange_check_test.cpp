// The soak's invariant checker on hand-made exchange files: a sound picture passes, and
// each kind of fault is found and named.
#include "tools/soak/exchange_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/liveness.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler::soak {
namespace {

constexpr int chats = 2;
constexpr int channels = 6;

// Exchange files as the setup makes them, with members put into slots by hand.
struct Files {
  Snapshot s;
  Files() {
    s.chats = std::string(chats * 755, ' ');
    s.channels = std::string(channels, '\0');
    s.text.clear();
    for (int c = 0; c < channels; ++c) s.text += std::string(2, '\0') + std::string(250, ' ');
  }
  // Member in chat k, slot i, on `channel` from `line`; marks the channel unless told not to.
  void member(int k, int i, const std::string& first, int channel, int line, bool mark = true) {
    const size_t at = size_t(k - 1) * 755 + 51 + size_t(i - 1) * 44;
    std::string slot = first;
    slot.resize(20, ' ');
    slot += std::string(20, ' ');
    slot += char(channel);
    slot += char(24);
    slot += char(line & 0xFF);
    slot += char(line >> 8);
    s.chats.replace(at, 44, slot);
    if (mark) s.channels[size_t(channel - 1)] = char(line);
  }
  void text(int channel, int generation, int length) {
    s.text[size_t(channel - 1) * 252] = char(generation);
    s.text[size_t(channel - 1) * 252 + 1] = char(length);
  }
};

std::vector<Kind> kindsOf(const std::vector<Violation>& found) {
  std::vector<Kind> kinds;
  for (const Violation& v : found) kinds.push_back(v.kind);
  return kinds;
}

const std::set<int> allLive = {1, 2, 3, 4, 5};

TEST(ExchangeCheck, ASoundPictureHasNoViolations) {
  Files f;
  f.member(1, 1, "ANN", 1, 1);
  f.member(1, 2, "BOB", 3, 2);
  f.member(2, 1, "CID", 2, 5);
  f.s.channels[5] = char(4);  // line 4 has claimed a channel and is entering: fine
  f.text(1, 0, 10);
  CheckerState state;
  EXPECT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.text(1, 0, 30);
  f.text(3, 2, 5);
  EXPECT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.text(1, 1, 80);  // a shift
  f.text(3, 3, 60);
  EXPECT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.text(3, 4, 100);
  EXPECT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  EXPECT_EQ(membersOf(f.s.chats, chats).size(), 3u);
}

struct Fault {
  const char* name;
  void (*make)(Files&);
  std::set<int> live;
  Kind kind;
};

class ExchangeFault : public testing::TestWithParam<Fault> {};

TEST_P(ExchangeFault, IsFoundAndNamed) {
  Files f;
  f.member(1, 1, "ANN", 1, 1);
  GetParam().make(f);
  CheckerState state;
  const auto found = check(f.s, chats, GetParam().live, {}, state);
  ASSERT_EQ(kindsOf(found), std::vector<Kind>{GetParam().kind}) << (found.empty() ? "" : found[0].detail);
  EXPECT_FALSE(found[0].detail.empty());
  EXPECT_STRNE(kindName(found[0].kind), "?");
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ExchangeFault,
    testing::Values(
        Fault{"UnmarkedChannel", [](Files& f) { f.member(1, 2, "BOB", 2, 2, false); f.s.channels[2] = char(2); },
              allLive, Kind::unmarkedChannel},
        Fault{"ChannelOfAnotherLine", [](Files& f) { f.member(1, 2, "BOB", 2, 2); f.s.channels[1] = char(3); },
              allLive, Kind::foreignChannel},
        Fault{"MemberWithoutALiveDoor", [](Files& f) { f.member(2, 1, "BOB", 2, 2); }, {1, 3}, Kind::deadMember},
        Fault{"ChannelInTwoSlots", [](Files& f) { f.member(2, 1, "ANN", 1, 1); f.s.channels[1] = char(2); },
              allLive, Kind::channelTwice},
        Fault{"LineHoldingTwoChannels", [](Files& f) { f.s.channels[4] = char(1); }, allLive, Kind::channelTwice},
        Fault{"SlotAfterAFreeOne", [](Files& f) { f.member(1, 3, "BOB", 2, 2); }, allLive, Kind::memberCount}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(ExchangeCheck, MoreMembersThanMarkedChannelsAreCounted) {
  Files f;
  f.member(1, 1, "ANN", 1, 1);
  f.member(1, 2, "BOB", 1, 1, false);
  CheckerState state;
  const auto kinds = kindsOf(check(f.s, chats, allLive, {}, state));
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), Kind::memberCount), kinds.end());
}

struct TextStep {
  const char* name;
  int generation, length, thenGeneration, thenLength;
  bool backwards;
};

class TextRecordSteps : public testing::TestWithParam<TextStep> {};

TEST_P(TextRecordSteps, OnlyForwardPasses) {
  const TextStep& step = GetParam();
  Files f;
  f.member(1, 1, "ANN", 1, 1);
  f.text(1, step.generation, step.length);
  CheckerState state;
  ASSERT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.text(1, step.thenGeneration, step.thenLength);
  const auto found = check(f.s, chats, allLive, {}, state);
  EXPECT_EQ(kindsOf(found), step.backwards ? std::vector<Kind>{Kind::textBackwards} : std::vector<Kind>{});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TextRecordSteps,
    testing::Values(TextStep{"Grows", 3, 10, 3, 12, false}, TextStep{"Shifts", 3, 240, 4, 45, false},
                    TextStep{"WrapsRound", 250, 240, 1, 45, false}, TextStep{"Shrinks", 3, 50, 3, 40, true},
                    TextStep{"GenerationBack", 5, 50, 4, 60, true}, TextStep{"ResetWhileStaying", 5, 50, 0, 0, true},
                    TextStep{"FreshRecordShrinks", 0, 50, 0, 10, true}),
    [](const testing::TestParamInfo<TextStep>& info) { return std::string(info.param.name); });

TEST(ExchangeCheck, AMemberWhoEnteredAgainStartsAfresh) {
  Files f;
  f.member(1, 1, "ANN", 1, 1);
  f.text(1, 5, 50);
  CheckerState state;
  ASSERT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.text(1, 0, 0);
  EXPECT_TRUE(check(f.s, chats, allLive, {1}, state).empty());
  // Gone from the chat between two looks, back on the same channel: also afresh.
  f.s.chats = Files().s.chats;
  ASSERT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.member(1, 1, "ANN", 1, 1);
  f.text(1, 0, 0);
  EXPECT_TRUE(check(f.s, chats, allLive, {}, state).empty());
}

// A killed door's mark stays until the next claim passes it; its liveness lock is free, so
// it is free for that claim, and the line's new door holding another channel is sound.
TEST(ExchangeCheck, ADeadDoorsMarkIsNotASecondChannelOfItsLine) {
  Files f;
  f.member(1, 1, "ANN", 1, 1);
  f.s.channels[4] = char(1);  // left by line 1's killed door
  f.s.held = "100000";
  CheckerState state;
  EXPECT_TRUE(check(f.s, chats, allLive, {}, state).empty());
  f.s.held = "100010";  // held by a live door after all: line 1 holds two
  EXPECT_EQ(kindsOf(check(f.s, chats, allLive, {}, state)), std::vector<Kind>{Kind::channelTwice});
}

TEST(ExchangeCheck, ReadsWhichChannelsALiveDoorHolds) {
  test::TempDir dir;
  Files f;
  dir.write("CHATS.CHT", f.s.chats);
  dir.write("CHANNELS.CHT", f.s.channels);
  dir.write("CHATSTXT.CHT", f.s.text);
  // A door's liveness lock on channel 2 (another open of the file, as another door's).
  const int fd = open((dir / "CHANNELS.CHT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(livenessOffset(2));
  fl.l_len = 1;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  Snapshot s;
  ASSERT_TRUE(readSnapshot(dir.path(), s));
  EXPECT_EQ(s.held, "010000");
  close(fd);
}

TEST(ExchangeCheck, ReadsTheFilesOfADirectory) {
  test::TempDir dir;
  Files f;
  f.member(1, 1, "ANN", 2, 7);
  dir.write("CHATS.CHT", f.s.chats);
  dir.write("CHANNELS.CHT", f.s.channels);
  dir.write("CHATSTXT.CHT", f.s.text);
  Snapshot s;
  ASSERT_TRUE(readSnapshot(dir.path(), s));
  EXPECT_EQ(s.chats, f.s.chats);
  EXPECT_EQ(s.channels, f.s.channels);
  const auto members = membersOf(s.chats, chats);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].line, 7);
  EXPECT_EQ(members[0].channel, 2);
  EXPECT_EQ(members[0].name, "ANN ");
  Snapshot none;
  EXPECT_FALSE(readSnapshot(dir.path() + "missing/", none));
}

}  // namespace
}  // namespace gabbler::soak
