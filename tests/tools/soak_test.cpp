// The soak tool itself, short: 8 doors with random callers for 20 seconds, every invariant
// held, and a summary that says what was done.
#include <gtest/gtest.h>

#include "tests/support/live_channels.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

namespace gabbler::test {
namespace {

TEST(Soak, EightDoorsForTwentySecondsKeepEveryInvariant) {
  TempDir keep;
  const RunResult r =
      runProgram(buildPath("gbsoak"), {"--doors", "8", "--seconds", "20", "--keep", keep / "run"}, {}, {}, 240);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Soak: 8 lines"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("violations 0"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("sessions 0,"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("characters typed 0 "), std::string::npos) << r.output;
  // --keep: the installation with the doors' logs and the wake-up files stays.
  EXPECT_TRUE(keep.exists("run/installation/CHATS.CHT"));
  EXPECT_TRUE(keep.exists("run/installation/CHATS.WAK"));
}

// With kills: what a killed door left is taken back by the others, and still nothing is
// violated.
TEST(Soak, EightDoorsWithKillsForTwentySecondsKeepEveryInvariant) {
  const RunResult r = runProgram(buildPath("gbsoak"), {"--doors", "8", "--seconds", "20", "--kill", "--churn", "5"},
                                 {}, {}, 240);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("with SIGKILL"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("violations 0"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("kills 0\n"), std::string::npos) << r.output;
}

// --check: one look at an installation's exchange files through the real program; any
// violation makes it exit 1 and names it.
struct CheckedFiles {
  TempDir dir;
  std::string chats = std::string(2 * 755, ' ');
  std::string channels = std::string(4, '\0');
  std::string text;
  CheckedFiles() {
    for (int c = 0; c < 4; ++c) text += std::string(2, '\0') + std::string(250, ' ');
  }
  void member(int slot, const std::string& first, int channel, int line, bool mark = true) {
    std::string bytes = first;
    bytes.resize(40, ' ');
    bytes += {char(channel), char(24), char(line), char(0)};
    chats.replace(51 + size_t(slot - 1) * 44, 44, bytes);
    if (mark) channels[size_t(channel - 1)] = char(line);
  }
  void write() {
    dir.write("CHATS.CHT", chats);
    dir.write("CHANNELS.CHT", channels);
    dir.write("CHATSTXT.CHT", text);
  }
  RunResult check() {
    write();
    return runProgram(buildPath("gbsoak"), {"--check", dir.path()});
  }
};

TEST(Soak, CheckPassesASoundInstallationAndFailsOnAViolation) {
  CheckedFiles f;
  test::LiveChannels doors(f.dir.path());
  f.member(1, "ANN", 1, 5);
  f.write();  // the files the doors' locks are taken on
  ASSERT_TRUE(doors.hold(1));
  RunResult r = f.check();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("violations 0"), std::string::npos) << r.output;

  f.member(2, "BOB", 2, 6, false);  // in the chat on a channel nobody marked
  ASSERT_TRUE(doors.hold(2));
  r = f.check();
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("member's channel not marked: BOB"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("member slots do not match"), std::string::npos) << r.output;  // 2 slots, 1 mark
  EXPECT_NE(r.output.find("violations 2"), std::string::npos) << r.output;

  // Ann's door is gone while she is still listed.
  f.channels[1] = char(6);
  doors.kill(1);
  r = f.check();
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("member without a live door: ANN"), std::string::npos) << r.output;
}

TEST(Soak, CheckOfADirectoryWithoutExchangeFilesIsRefused) {
  TempDir empty;
  const RunResult r = runProgram(buildPath("gbsoak"), {"--check", empty.path()});
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("cannot read the exchange files"), std::string::npos) << r.output;
}

TEST(Soak, ABadCommandLineIsRefused) {
  const RunResult r = runProgram(buildPath("gbsoak"), {"--doors", "0"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("usage: gbsoak"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace gabbler::test
