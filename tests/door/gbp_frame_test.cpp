// GBP frames as the door sends them: byte layout and check values.
#include <gtest/gtest.h>

#include <string>

#include "door/download/gbp_frame.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

// Pins the bytes encodeFrame builds against literal byte lists, then checks when sendFrame puts
// such a frame on the line. A frame is a 3, the type, the payload length low byte first, the
// payload, a check byte and a closing 0. The check byte is the sum of type, both length bytes and
// payload, modulo 256. The sending tests compare with encodeFrame itself, so they rely on the
// table for the layout.
struct FrameCase {
  const char* name;
  int type;
  std::string payload;
  std::string expected;
};

class FrameEncoding : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameEncoding, GivesTheFramesBytes) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(encodeFrame(c.type, c.payload), c.expected);
}

// Takes integers so that zeros and values above 127 can be listed as they are; a plain string
// literal passed as a C string would end at its first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameEncoding,
    ::testing::Values(
        FrameCase{"emptyEndOfFile", 10, "", bytes({3, 10, 0, 0, 10, 0})},
        FrameCase{"sessionAccepted", 11, "", bytes({3, 11, 0, 0, 11, 0})},
        // 22 + 4 + 0xB8 + 0x01 + 9 + 0 = 220
        FrameCase{"toneFrame", 22, bytes({0xb8, 0x01, 9, 0}),
                  bytes({3, 22, 4, 0, 0xb8, 0x01, 9, 0, 220, 0})},
        FrameCase{"macroByte", 23, "A", bytes({3, 23, 1, 0, 'A', 23 + 1 + 'A', 0})},
        // 71 + 1 + 21 = 93
        FrameCase{"windowEnd", 71, bytes({21}), bytes({3, 71, 1, 0, 21, 93, 0})},
        // The sum wraps: 92 + 2 + 0xff + 0xff = 604 = 2 * 256 + 92.
        FrameCase{"checkValueWraps", 92, bytes({0xff, 0xff}),
                  bytes({3, 92, 2, 0, 0xff, 0xff, 92, 0})},
        FrameCase{"typeZeroHeader", 0, "A\x01" "1\x01",
                  bytes({3, 0, 4, 0, 'A', 1, '1', 1, ('A' + 1 + '1' + 1 + 4) % 256, 0})},
        FrameCase{"startByteInsidePayload", 72, bytes({3, 3}),
                  bytes({3, 72, 2, 0, 3, 3, 80, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLength, IsLittleEndianAndCountsInTheCheckValue) {
  const std::string payload(300, '\x01');  // 300 = 0x012C
  const std::string frame = encodeFrame(72, payload);
  // Four bytes before the payload, 300 of payload and two after it, so the check byte sits at
  // index 304.
  ASSERT_EQ(frame.size(), 306u);
  EXPECT_EQ(static_cast<unsigned char>(frame[2]), 0x2c);
  EXPECT_EQ(static_cast<unsigned char>(frame[3]), 0x01);
  // 72 + 0x2C + 0x01 + 300 = 417 -> 161
  EXPECT_EQ(static_cast<unsigned char>(frame[304]), 161);
  EXPECT_EQ(frame[305], '\0');
}

struct FrameSending : ::testing::Test {
  // The body runs after both members are built, so the door gets the address of a finished line.
  FrameSending() { f.door.os.line = &line; }
  test::DoorFixture f;
  platform::RecordingLine line;
};

TEST_F(FrameSending, SendsTheFrameOnTheLine) {
  f.door.session.localMode = false;
  sendFrame(f.door, 13, "");
  EXPECT_EQ(line.sent, encodeFrame(13, ""));
}

TEST_F(FrameSending, SendsNothingInALocalSession) {
  f.door.session.localMode = true;
  sendFrame(f.door, 22, bytes({1, 2, 3, 4}));
  EXPECT_EQ(line.sent, "");
}

}  // namespace
}  // namespace gabbler
