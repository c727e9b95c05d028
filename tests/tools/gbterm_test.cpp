// gbterm's side of GBP: its answers, its download directory, and whole transfers against
// the door's engine in-process (with line noise in both directions).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "door/download/gbp_frame.hpp"
#include "door/download/transfer.hpp"
#include "door/serial/caller_input.hpp"
#include "platform/idle.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/gbterm/avatar.hpp"
#include "tools/gbterm/gbp_receiver.hpp"

namespace gabbler {
namespace {

using gbterm::Receiver;
using gbterm::ReceiverOutput;

// Payload of a file header: four fields, each ended by byte 1. The literals stay apart because
// "\x01120000" would be read as a single hex escape.
std::string header(const std::string& name, int64_t size) {
  return name + "\x01" + std::to_string(size) + "\x01" + "120000\x01" + "20260101\x01";
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(g());
  return s;
}

// The destructor closes the receiver in its body, before `dir`, declared first and so destroyed
// last, removes the tree. Each feed() moves the time on by 10 ms and returns just what that call
// produced.
struct ReceiverTest : ::testing::Test {
  ReceiverTest() {
    gbterm::ReceiverOptions o;
    o.downloadDir = (dir.path() + "DL");
    EXPECT_TRUE(gbterm::openReceiver(r, o));
  }
  ~ReceiverTest() override { gbterm::closeReceiver(r); }
  ReceiverOutput feed(const std::string& bytes) {
    ReceiverOutput out;
    gbterm::feedReceiver(r, bytes, now += 10, out);
    return out;
  }
  test::TempDir dir;
  Receiver r;
  int64_t now = 0;
};

// The seven backspaces take the cursor back over the seven characters of the hello, so "there"
// overwrites it on screen; the receiver answers but passes the text through unchanged.
TEST_F(ReceiverTest, AnswersTheDoorsHelloWithVersionA) {
  const ReceiverOutput out = feed("Hi -#GBP#-\b\b\b\b\b\b\bthere");
  EXPECT_EQ(out.toDoor, gbterm::frame(14, "A"));
  EXPECT_EQ(out.toScreen, "Hi -#GBP#-\b\b\b\b\b\b\bthere");
}

TEST_F(ReceiverTest, AStartByteInsideAnAvatarSequenceIsNoFrame) {
  // Byte 3 stands here as a command, a row, a column and a repeated character. The literals are
  // split since "\x03ab" would be one hex escape.
  const std::string avatar = "\x16\x03" "ab\x16\x08\x03\x03" "cd\x19\x03\x05";
  const ReceiverOutput out = feed(avatar);
  EXPECT_EQ(out.toScreen, avatar);
  EXPECT_EQ(out.toDoor, "");
}

struct UnsafeName {
  const char* name;
  std::string fileName;
};

class UnsafeNames : public ReceiverTest, public ::testing::WithParamInterface<UnsafeName> {};

TEST_P(UnsafeNames, AreRefusedAndNothingIsWritten) {
  const ReceiverOutput out = feed(gbterm::frame(0, header(GetParam().fileName, 10)));
  EXPECT_EQ(out.toDoor, gbterm::frame(11, GetParam().fileName));
  EXPECT_FALSE(r.inFile);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "DL"));
  EXPECT_FALSE(dir.exists("x"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeNames,
                         ::testing::Values(UnsafeName{"parent", "../x"},
                                           UnsafeName{"absolute", "/etc/passwd"},
                                           UnsafeName{"backslash", "..\\x"},
                                           UnsafeName{"dots", ".."},
                                           UnsafeName{"escape", "a\x1b[2Jb"},
                                           UnsafeName{"newline", "a\nb"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiverTest, ASymbolicLinkInTheDownloadDirectoryIsNotFollowed) {
  // The target already holds 4 bytes and the header announces 10, so a link that was followed
  // would pass for a partial copy to resume.
  dir.write("outside", "keep");
  std::filesystem::create_symlink(dir.path() + "outside", dir.path() + "DL/LINK.ZIP");
  const ReceiverOutput out = feed(gbterm::frame(0, header("LINK.ZIP", 10)));
  EXPECT_EQ(out.toDoor, gbterm::frame(11, "LINK.ZIP"));
  EXPECT_EQ(dir.read("outside"), "keep");
}

TEST_F(ReceiverTest, ACompleteFileIsAlreadyThereAndAPartialOneIsResumed) {
  dir.write("DL/HAVE.ZIP", "0123456789");
  dir.write("DL/PART.ZIP", "0123");
  EXPECT_EQ(feed(gbterm::frame(0, header("HAVE.ZIP", 10))).toDoor, gbterm::frame(11, "HAVE.ZIP"));
  // PART.ZIP holds 4 of its 10 bytes, so the answer asks for byte 5, counted from 1.
  EXPECT_EQ(feed(gbterm::frame(19, header("PART.ZIP", 10))).toDoor, gbterm::frame(60, "5"));
  feed(gbterm::frame(72, "456789"));
  // The length 4 is given because the payload contains zero bytes, at which a plain literal would
  // be cut off.
  EXPECT_EQ(feed(gbterm::frame(71, "\x01")).toDoor, gbterm::frame(13, std::string("\xe8\x03\0\0", 4)));
  EXPECT_EQ(feed(gbterm::frame(10, "")).toDoor, gbterm::frame(10, ""));
  EXPECT_EQ(dir.read("DL/PART.ZIP"), "0123456789");
}

TEST_F(ReceiverTest, AMissingOrDamagedBlockIsAskedForAgain) {
  feed(gbterm::frame(0, header("A.BIN", 9)));
  feed(gbterm::frame(72, "abc"));
  std::string damaged = gbterm::frame(73, "def");
  // One flipped bit is enough for the second of the three blocks to be rejected. The third then
  // arrives intact but after a gap; the test sends both again.
  damaged[5] ^= 1;
  feed(damaged);
  feed(gbterm::frame(74, "ghi"));
  EXPECT_EQ(feed(gbterm::frame(71, "\x03")).toDoor, gbterm::frame(12, "\x01"));
  feed(gbterm::frame(73, "def") + gbterm::frame(74, "ghi"));
  EXPECT_EQ(feed(gbterm::frame(71, "\x03")).toDoor, gbterm::frame(13, std::string("\xe8\x03\0\0", 4)));
  // The same window end again: our answer was lost, it is given again.
  EXPECT_EQ(feed(gbterm::frame(71, "\x03")).toDoor, gbterm::frame(13, std::string("\xe8\x03\0\0", 4)));
  feed(gbterm::frame(10, ""));
  EXPECT_EQ(dir.read("DL/A.BIN"), "abcdefghi");
}

TEST(AvatarToAnsi, TranslatesTheDoorsCodes) {
  gbterm::AvatarDecoder d;
  // Attribute 0x1e is background 1 (blue, ANSI 44) with foreground 14 (bright, ANSI 1, plus
  // yellow, 33); the position bytes 5 and 10 become decimal text.
  EXPECT_EQ(gbterm::avatarToAnsi(d, "\x16\x01\x1e" "A\x16\x08\x05\x0a"), "\x1b[0;1;33;44mA\x1b[5;10H");
  // The repeat code takes the character, then the count: '-' three times. 0xc4 is code page 437's
  // horizontal line and comes out as UTF-8.
  EXPECT_EQ(gbterm::avatarToAnsi(d, "\x19-\x03\x16\x07\xc4"), "---\x1b[K\xe2\x94\x80");
  // A sequence split across reads.
  EXPECT_EQ(gbterm::avatarToAnsi(d, "\x16"), "");
  // The decoder kept the lone 0x16 from the call before, so this byte completes a cursor-up.
  EXPECT_EQ(gbterm::avatarToAnsi(d, "\x03"), "\x1b[A");
}

// --- the door's engine and gbterm's receiver, joined by a noisy line ---

class TickIdle : public platform::Idle {
 public:
  explicit TickIdle(platform::FakeClock& clock) : clock_(clock) {}
  // Ignores the requested time and moves the fake clock one tick, so code that waits for time to
  // pass gets there without real delay.
  void wait(int) override { clock_.advanceTicks(1); }

 private:
  platform::FakeClock& clock_;
};

struct Loopback {
  const char* name;
  double noise;    // chance of a flipped bit per byte, both directions
  int32_t speed;
};

class DoorToGbterm : public ::testing::TestWithParam<Loopback> {
 protected:
  DoorToGbterm() {
    f.door.os.line = &line;
    f.door.os.idle = &idle;
    f.door.session.localMode = false;
    f.door.session.localView = true;
    f.door.session.commSpeed = GetParam().speed;
    f.door.session.lineNumber = 2;
    f.door.config.tempDir = f.dir.path();
    f.door.settings.downloadAllowed = true;
    chooseTransferBlocks(f.door);
    std::filesystem::create_directories(f.dir.path() + "AREA");
    gbterm::ReceiverOptions o;
    o.downloadDir = f.dir.path() + "DL";
    EXPECT_TRUE(gbterm::openReceiver(r, o));
  }
  ~DoorToGbterm() override { gbterm::closeReceiver(r); }

  // Flips at most one random bit per byte. A noise of 0 changes nothing, as no draw from [0, 1) is
  // below it; at 3e-4 about one byte in 3300 is hit. The fixed seed lets a failing case be
  // repeated.
  std::string noisy(std::string bytes) {
    std::uniform_real_distribution<double> chance(0, 1);
    for (char& c : bytes)
      if (chance(noise) < GetParam().noise) c = char(c ^ (1 << (noise() % 8)));
    return bytes;
  }

  // Runs the line until the transfer is over (or a step limit).
  void run() {
    // One step stands for 55 ms: the door sends, the receiver takes the bytes and runs its timers,
    // and the door reads the answers until none are left. Reaching the limit, 22,000 simulated
    // seconds, leaves `downloading` set, which the test then reports.
    for (int step = 0; step < 400000 && f.door.transfer.downloading; ++step) {
      pumpTransfer(f.door);
      ReceiverOutput out;
      const int64_t ms = int64_t(step) * 55;
      gbterm::feedReceiver(r, noisy(line.sent), ms, out);
      line.sent.clear();
      gbterm::tickReceiver(r, ms, out);
      line.input += noisy(out.toDoor);
      while (!line.input.empty()) readCallerKey(f.door);
      f.clock.advanceTicks(1);
    }
  }

  test::DoorFixture f;
  platform::RecordingLine line;
  TickIdle idle{f.clock};
  Receiver r;
  std::mt19937 noise{12345};
};

TEST_P(DoorToGbterm, ThreeFilesArriveWhole) {
  const std::string a = randomBytes(40000, 1), b = randomBytes(70000, 2), c = randomBytes(0, 3);
  f.dir.write("AREA/A.BIN", a);
  f.dir.write("AREA/B.BIN", b);
  f.dir.write("AREA/C.BIN", c);
  f.dir.write("DL/B.BIN", b.substr(0, 33333));  // a partial copy from an earlier call
  std::string list;
  for (const char* name : {"A.BIN", "B.BIN", "C.BIN"})
    list += std::string(name) + "\r\n" + f.dir.path() + "AREA/\r\n0 \r\n0 \r\n0 \r\n";
  // The list gives five lines per file: the name, the directory and three zeros. Its extension
  // matches line number 2.
  f.dir.write("GBDOWNLD.2", list);
  ReceiverOutput out;
  // The hello goes straight to the receiver, without noise, and the door reads the answer; the
  // connection must stand before the transfer is started by hand below.
  gbterm::feedReceiver(r, "-#GBP#-", 0, out);
  line.input = out.toDoor;
  while (!line.input.empty()) readCallerKey(f.door);
  ASSERT_TRUE(f.door.transfer.gbpConnected);
  TransferState& t = f.door.transfer;
  t.fileCount = 3;
  t.currentFileNumber = 1;
  t.startNextFile = t.frameArrived = t.downloading = true;
  run();
  EXPECT_FALSE(t.downloading);
  EXPECT_EQ(f.dir.read("DL/A.BIN"), a);
  EXPECT_EQ(f.dir.read("DL/B.BIN"), b);
  // Needed beside the comparison below, since reading a missing file also gives an empty string.
  EXPECT_TRUE(f.dir.exists("DL/C.BIN"));
  EXPECT_EQ(f.dir.read("DL/C.BIN"), c);
  EXPECT_EQ(t.sessionFiles, 3);
  ASSERT_EQ(r.done.size(), 3u);
  EXPECT_TRUE(r.done[1].resumed);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorToGbterm,
                         ::testing::Values(Loopback{"clean9600", 0, 9600},
                                           Loopback{"clean115200", 0, 115200},
                                           Loopback{"noisy38400", 2e-5, 38400},
                                           Loopback{"veryNoisy9600", 3e-4, 9600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabbler
