// The soak tool itself, short: 8 doors with random callers for 20 seconds, every invariant
// held, and a summary that says what was done.
#include <gtest/gtest.h>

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

TEST(Soak, ABadCommandLineIsRefused) {
  const RunResult r = runProgram(buildPath("gbsoak"), {"--doors", "0"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("usage: gbsoak"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace gabbler::test
