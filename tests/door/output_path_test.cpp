// The one way out to the line: chat bytes first, a transfer block only when the line is
// free; and the caller's frames taken out of his typed keys.
#include <gtest/gtest.h>

#include <string>

#include "door/download/gbp_frame.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/output.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

struct OutputPath : ::testing::Test {
  OutputPath() {
    f.door.os.line = &line;
    f.door.session.localMode = false;
  }
  test::DoorFixture f;
  platform::RecordingLine line;
};

struct BusyLineCase {
  const char* name;
  std::string callerTyped;
  size_t stillQueued;
  bool localMode;
};

class BusyLine : public OutputPath, public ::testing::WithParamInterface<BusyLineCase> {};

TEST_P(BusyLine, RefusesABlockAndSendsNothing) {
  const BusyLineCase& c = GetParam();
  line.input = c.callerTyped;
  line.pendingOutput = c.stillQueued;
  f.door.session.localMode = c.localMode;
  EXPECT_FALSE(offerTransferBlock(f.door, "BLOCK"));
  EXPECT_EQ(line.sent, "");
  EXPECT_FALSE(transferBlockLeaving(f.door));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyLine,
    ::testing::Values(BusyLineCase{"callerInputWaits", "a", 0, false},
                      BusyLineCase{"chatBytesStillLeaving", "", 12, false},
                      BusyLineCase{"localSession", "", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputPath, AFreeLineTakesTheBlockWhole) {
  EXPECT_TRUE(offerTransferBlock(f.door, "BLOCK"));
  EXPECT_EQ(line.sent, "BLOCK");
  EXPECT_FALSE(transferBlockLeaving(f.door));
  sendString(f.door, "chat");
  EXPECT_EQ(line.sent, "BLOCKchat");
}

TEST_F(OutputPath, TheRestOfABlockLeavesBeforeChatBytesAndBeforeTheNextBlock) {
  line.accept = 3;
  EXPECT_TRUE(offerTransferBlock(f.door, "ABCDEFGH"));
  EXPECT_EQ(line.sent, "ABC");
  EXPECT_TRUE(transferBlockLeaving(f.door));
  // The next block waits while the rest leaves, a piece at each offer.
  EXPECT_FALSE(offerTransferBlock(f.door, "NEXT"));
  EXPECT_EQ(line.sent, "ABCDEF");
  line.accept = size_t(-1);
  sendString(f.door, "chat");
  EXPECT_EQ(line.sent, "ABCDEFGHchat") << "a block is never cut by chat bytes";
  EXPECT_FALSE(transferBlockLeaving(f.door));
}

TEST_F(OutputPath, ChatBytesGoNowhereInALocalSession) {
  f.door.session.localMode = true;
  sendLine(f.door, "hello");
  EXPECT_EQ(line.sent, "");
}

TEST_F(OutputPath, FramesAreTakenOutOfTheTypedKeys) {
  // A whole frame (of a type the receiver ignores) between two keys.
  line.input = "a" + encodeFrame(99, "xy") + "b";
  EXPECT_EQ(readCallerKey(f.door), "a");
  EXPECT_EQ(readCallerKey(f.door), "") << "the frame went to the GBP receiver";
  EXPECT_EQ(readCallerKey(f.door), "b");
  EXPECT_EQ(readCallerKey(f.door), "");
}

}  // namespace
}  // namespace gabbler
