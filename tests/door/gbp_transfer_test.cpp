// The GBP engine against a scripted GBP program: frames in, frames out, on a recording line.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/download/gbp_frame.hpp"
#include "door/download/gbp_session.hpp"
#include "door/download/transfer.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/line_pace.hpp"
#include "door/serial/output.hpp"
#include "platform/idle.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

// Every wait is one tick of the fake clock; a test may feed the line meanwhile.
class TickIdle : public platform::Idle {
 public:
  explicit TickIdle(platform::FakeClock& clock) : clock_(clock) {}
  // The requested length is ignored: one tick passes per wait, so a waiting loop that watches the
  // clock ends without real time going by. The hook runs after the tick, and input it feeds
  // arrives at the new time.
  void wait(int) override {
    clock_.advanceTicks(1);
    if (onWait) onWait();
  }
  std::function<void()> onWait;

 private:
  platform::FakeClock& clock_;
};

struct Frame {
  int type;
  std::string payload;
};

// The frames in the bytes the door sent (chat text between them is skipped).
std::vector<Frame> framesIn(const std::string& bytes) {
  std::vector<Frame> frames;
  size_t i = 0;
  while ((i = bytes.find('\x03', i)) != std::string::npos) {
    // Fewer than four bytes cannot hold a header, and a later 3 would have even less room, so the
    // scan can stop here.
    if (i + 4 > bytes.size()) break;
    const size_t n = size_t(static_cast<unsigned char>(bytes[i + 2])) |
                     (size_t(static_cast<unsigned char>(bytes[i + 3])) << 8);
    if (i + 6 + n > bytes.size()) {  // a 3 of the screen's own codes
      ++i;
      continue;
    }
    const int type = static_cast<unsigned char>(bytes[i + 1]);
    const std::string payload = bytes.substr(i + 4, n);
    // Encoding the candidate again checks its length, check value and closing 0 in one comparison.
    // On a mismatch the scan moves on by one byte instead of by the claimed length, so a real
    // frame that starts inside a false one is still found.
    if (bytes.substr(i, n + 6) == encodeFrame(type, payload)) {
      frames.push_back({type, payload});
      i += n + 6;
    } else {
      ++i;
    }
  }
  return frames;
}

std::vector<int> typesOf(const std::vector<Frame>& frames) {
  std::vector<int> types;
  for (const Frame& f : frames) types.push_back(f.type);
  return types;
}

// Low byte first, as the window answers carry their number: 1000 is 0x3E8 and becomes E8 03 00 00.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char(v >> (8 * i));
  return s;
}

// Repeatable pseudo-random bytes: the same size and seed give the same string. The content varies
// from block to block, so comparing payloads shows when the wrong block was sent, which a file of
// equal bytes would hide.
std::string pattern(size_t size, int seed = 1) {
  std::string s(size, '\0');
  uint32_t x = uint32_t(seed) * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 16);
  }
  return s;
}

struct GbpDoor : ::testing::Test {
  // The speed has to be set before chooseTransferBlocks, since the tests count on the block size
  // that belongs to 9600 bps. A typical test then runs connect, addFile, startTransfer and pump,
  // and plays the caller's program with receiveFrame.
  GbpDoor() {
    f.door.os.line = &line;
    f.door.os.idle = &idle;
    f.door.session.localMode = false;
    f.door.session.localView = true;
    f.door.session.commSpeed = 9600;  // blocks of 2 x 255 bytes
    f.door.session.lineNumber = 1;
    f.door.config.tempDir = f.dir.path();
    f.door.settings.downloadAllowed = true;
    chooseTransferBlocks(f.door);
    std::filesystem::create_directories(f.dir.path() + "AREA");
  }

  // Payload of one full data frame: 2 x 255 = 510 bytes at the fixture's speed.
  size_t block() const { return size_t(f.door.transfer.blockSize) * f.door.transfer.blockCount; }

  // Bytes from the caller's program; the door reads them as the input poll does.
  std::string receive(const std::string& bytes) {
    // Reads until the line is empty. Frames are taken in by readCallerKey along the way, and what
    // comes back is the bytes the door regards as typed. The door may already send its reaction
    // during this call, before any pump().
    line.input += bytes;
    std::string keys;
    while (!line.input.empty()) keys += readCallerKey(f.door);
    return keys;
  }
  std::string receiveFrame(int type, const std::string& payload = "") {
    return receive(encodeFrame(type, payload));
  }
  void connect() {
    receiveFrame(14, "A");
    // Drops the door's answer to the hello, so that it does not turn up among the frames a test
    // checks next.
    line.sent.clear();
  }
  void addFile(const std::string& name, const std::string& content) {
    f.dir.write("AREA/" + name, content);
    // An entry is the name, the directory and the marker lines as they stand at this moment;
    // changing markers affects the files added afterwards and leaves earlier entries alone.
    list += name + "\r\n" + f.dir.path() + "AREA/\r\n" + markers;
    ++files;
  }
  // The selection is handed over as the file selection does it.
  void startTransfer() {
    // List and count are handed over here once, so every addFile has to come before this call.
    f.dir.write("GBDOWNLD.1", list);
    TransferState& t = f.door.transfer;
    t.fileCount = int16_t(files);
    t.currentFileNumber = 1;
    t.startNextFile = true;
    t.frameArrived = true;
    t.downloading = true;
  }
  // Steps of the engine until it sends nothing more; the frames it sent.
  std::vector<Frame> pump(int steps = 100) {
    for (int i = 0; i < steps; ++i) pumpTransfer(f.door);
    // Also reports what the door sent during an earlier receive(), unless a test has taken or
    // cleared it, because both write to the same line.sent.
    std::vector<Frame> frames = framesIn(line.sent);
    line.sent.clear();
    return frames;
  }
  // Takes the bytes away. A test that wants both the text and the frames either runs framesIn on
  // the result or puts it back into line.sent before the next pump().
  std::string sentText() {
    std::string s = line.sent;
    line.sent.clear();
    return s;
  }

  test::DoorFixture f;
  platform::RecordingLine line;
  // Declared after f because it keeps a reference to f's clock.
  TickIdle idle{f.clock};
  std::string list;
  std::string markers = "0 \r\n0 \r\n0 \r\n";
  int files = 0;
};

// Expected types of one window: block k travels as type 72 + k, 71 closes the window and 10 ends
// the file. For example, (0, 2, true) gives 72, 73, 74, 71, 10.
std::vector<int> dataAndEnd(int first, int last, bool endOfFile) {
  std::vector<int> types;
  for (int k = first; k <= last; ++k) types.push_back(72 + k);
  types.push_back(71);
  if (endOfFile) types.push_back(10);
  return types;
}

// --- session start ---

TEST_F(GbpDoor, AHelloWithVersionAIsAcceptedAndTheScreenBecomesAvatar) {
  f.door.session.terminalMode = TerminalMode::ansi;
  // One supported version among those offered is enough: the A is accepted although a B stands
  // beside it, while a B alone is refused below.
  receiveFrame(14, "AB");
  EXPECT_EQ(typesOf(framesIn(line.sent)), std::vector<int>{11});
  EXPECT_TRUE(f.door.transfer.gbpConnected);
  EXPECT_EQ(f.door.terminal.mode, TerminalMode::avatar);
  EXPECT_EQ(f.door.session.terminalMode, TerminalMode::ansi);
  EXPECT_TRUE(f.door.windows.layoutChanged);
}

struct RefusedHello {
  const char* name;
  std::string versions;
  std::string message;
};

class HelloRefused : public GbpDoor, public ::testing::WithParamInterface<RefusedHello> {};

TEST_P(HelloRefused, AnswersFrame21AndSaysWhy) {
  receiveFrame(14, GetParam().versions);
  // The message and frame 21 share the line, so the text is taken once and searched for both;
  // framesIn passes over the words.
  const std::string sent = sentText();
  EXPECT_EQ(typesOf(framesIn(sent)), std::vector<int>{21});
  EXPECT_NE(sent.find(GetParam().message), std::string::npos) << sent;
  EXPECT_FALSE(f.door.transfer.gbpConnected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelloRefused,
    ::testing::Values(RefusedHello{"otherVersion", "B", "Gabbler V2.51 does not support this GBP version"},
                      RefusedHello{"emptyHello", "", "Higher version of GBP needed"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files ---

TEST_F(GbpDoor, TheHeaderNamesSizeTimeAndDateAndTheFirstOneHasType0) {
  connect();
  addFile("DOC.TXT", std::string(1000, 'x'));
  std::tm tm{};
  tm.tm_year = 2025 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 17;
  tm.tm_hour = 8;
  tm.tm_min = 5;
  tm.tm_sec = 42;
  // Lets mktime work out daylight saving for the date, so the file time means 08:05:42 local time,
  // whatever zone the test runs in.
  tm.tm_isdst = -1;
  f.files.setFileTime(f.dir.path() + "AREA/DOC.TXT", std::mktime(&tm));
  startTransfer();
  const std::vector<Frame> frames = pump();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 0);
  // The literal is split after each \x01 because a hex escape swallows all hex digits that follow:
  // "\x011000" would be read as one oversized character. Month 4 counts from zero, hence 05 in the
  // date.
  EXPECT_EQ(frames[0].payload, "DOC.TXT\x01" "1000\x01" "080542\x01" "20250517\x01");
  EXPECT_TRUE(f.door.transfer.awaitingAnswer);
}

TEST_F(GbpDoor, AnEmptyFileSendsAnEmptyBlockAWindowOfOneAndTheEnd) {
  connect();
  addFile("EMPTY.TXT", "");
  startTransfer();
  pump();
  // Frame 19 from the caller's program accepts the header, and the data starts to flow after it.
  receiveFrame(19);
  const std::vector<Frame> frames = pump();
  ASSERT_EQ(typesOf(frames), (std::vector<int>{72, 71, 10}));
  EXPECT_EQ(frames[0].payload, "");
  // The window end carries the number of blocks in its window. The empty block counts as one, so
  // the payload is 1 and not 0.
  EXPECT_EQ(frames[1].payload, std::string(1, '\x01'));
  // Windows are answered by number and the first one is 1000. The file is complete after the
  // answer to its end, frame 10, as well.
  receiveFrame(13, le32(1000));
  receiveFrame(10);
  EXPECT_FALSE(f.door.transfer.downloading);
  EXPECT_FALSE(f.dir.exists("GBDOWNLD.1"));
  EXPECT_NE(sentText().find("Transfer finished, 0Kb sent"), std::string::npos);
}

TEST_F(GbpDoor, TwentyOneWholeBlocksFillOneWindowAndTheNextFindsTheEnd) {
  connect();
  // A window holds 21 blocks, so 21 x 510 = 10710 bytes fill it exactly. The end of the file shows
  // up at the next read, which finds nothing: a second window with one empty block follows,
  // answered as 1001.
  const std::string content = pattern(21 * block());
  addFile("FULL.BIN", content);
  startTransfer();
  pump();
  receiveFrame(19);
  std::vector<Frame> frames = pump();
  ASSERT_EQ(typesOf(frames), dataAndEnd(0, 20, false));
  std::string got;
  for (int k = 0; k < 21; ++k) got += frames[size_t(k)].payload;
  EXPECT_EQ(got, content);
  EXPECT_EQ(frames.back().payload, std::string(1, char(21)));
  receiveFrame(13, le32(1000));
  frames = pump();
  ASSERT_EQ(typesOf(frames), (std::vector<int>{72, 71, 10}));
  EXPECT_EQ(frames[0].payload, "");
  receiveFrame(13, le32(1001));
  receiveFrame(10);
  EXPECT_EQ(f.door.transfer.sessionFiles, 1);
}

TEST_F(GbpDoor, AWrongWindowNumberSendsTheWindowAgainWithTheOutOfSyncMessage) {
  connect();
  addFile("TWO.BIN", pattern(30 * block() + 5));
  startTransfer();
  pump();
  receiveFrame(19);
  const std::vector<Frame> first = pump();
  ASSERT_EQ(typesOf(first), dataAndEnd(0, 20, false));
  // The first window is number 1000, so 1001 does not match the one awaiting its answer.
  receiveFrame(13, le32(1001));
  const std::string sent = sentText();
  EXPECT_NE(sent.find("Xfer out of Sync, Cancel Xfer [File might be Corrupted]"), std::string::npos);
  // sentText() emptied the line; the bytes go back so that pump() also counts frames sent together
  // with the message.
  line.sent = sent;
  const std::vector<Frame> again = pump();
  ASSERT_EQ(typesOf(again), dataAndEnd(0, 20, false));
  EXPECT_EQ(again[3].payload, first[3].payload);
  // The right number then moves on to the rest of the file.
  receiveFrame(13, le32(1000));
  EXPECT_EQ(typesOf(pump()), dataAndEnd(0, 9, true));  // 9 whole blocks and the short rest
}

TEST_F(GbpDoor, ADamagedBlockIsSentAgainFromThatBlockOn) {
  connect();
  addFile("TWO.BIN", pattern(30 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  const std::vector<Frame> first = pump();
  // The payload is the zero-based index of the damaged block. Block 5 starts at 5 x 510 = 2550,
  // the position named in the message, and the types start again at 72 + 5 = 77.
  receiveFrame(12, std::string(1, '\x05'));
  const std::string sent = sentText();
  EXPECT_NE(sent.find("Bad CRC [#1], resending from " + std::to_string(5 * block())), std::string::npos)
      << sent;
  line.sent = sent;
  const std::vector<Frame> again = pump();
  ASSERT_EQ(typesOf(again), dataAndEnd(5, 20, false));
  EXPECT_EQ(again[0].payload, first[5].payload);
  // 21 + 16 = 37 blocks went out in the two passes, yet the count stays at 21 x 510 = 10710: going
  // back takes the repeated blocks off the count.
  EXPECT_EQ(f.door.transfer.bytesSent, int32_t(21 * block()));  // each block counted once
}

TEST_F(GbpDoor, ADamagedBlockOfTheLastWindowIsSentAgainWithItsEnds) {
  connect();
  addFile("SMALL.BIN", pattern(2 * block() + 7));
  startTransfer();
  pump();
  receiveFrame(19);
  ASSERT_EQ(typesOf(pump()), dataAndEnd(0, 2, true));
  // The file is three blocks, two full ones and 7 bytes. A report for block 1 repeats blocks 1 and
  // 2 and then both the window end and the file end, since the file is finished only when its end
  // is answered too.
  receiveFrame(12, std::string(1, '\x01'));
  EXPECT_EQ(typesOf(pump()), dataAndEnd(1, 2, true));
  receiveFrame(13, le32(1000));
  receiveFrame(10);
  EXPECT_EQ(f.door.transfer.sessionFiles, 1);
  EXPECT_EQ(f.door.transfer.totalBytesSent, int32_t(2 * block() + 7));
}

TEST_F(GbpDoor, ResumeGoesOnAtTheOneBasedPosition) {
  connect();
  const std::string content = pattern(5000);
  addFile("PART.ZIP", content);
  startTransfer();
  f.door.transfer.selectedBytes = 5000;
  pump();
  // The position is decimal text counted from one, so 1001 means offset 1000. The remaining 4000
  // bytes are seven full blocks and one of 430, which fit one window; a single pump() therefore
  // brings them all without an answer.
  receiveFrame(60, "1001");
  const std::string sent = sentText();
  EXPECT_NE(sent.find("Resuming PART.ZIP at position 1002"), std::string::npos);
  line.sent = sent;
  const std::vector<Frame> frames = pump();
  std::string got;
  for (const Frame& fr : frames)
    if (fr.type >= 72) got += fr.payload;
  EXPECT_EQ(got, content.substr(1000));
  EXPECT_EQ(f.door.transfer.selectedBytes, 5000 - 1001);
}

TEST_F(GbpDoor, AlreadyHaveSkipsOnlyTheFileItNames) {
  connect();
  addFile("ONE.ZIP", "1111");
  addFile("TWO.ZIP", "2222");
  startTransfer();
  pump();
  // A name other than the current file's is ignored, and the header goes on waiting for its
  // answer.
  receiveFrame(11, "OTHER.ZIP");
  EXPECT_TRUE(pump().empty());
  receiveFrame(11, "ONE.ZIP");
  const std::string sent = sentText();
  EXPECT_NE(sent.find("You already have ONE.ZIP, not transferred"), std::string::npos);
  // The next header leaves while the skip is being received, so it is already in the taken text
  // and needs no pump().
  const std::vector<Frame> next = framesIn(sent);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].type, 19);  // a header after a file skipped before its data
  EXPECT_EQ(next[0].payload.substr(0, 8), "TWO.ZIP\x01");
}

// Three cases are walked through: type 0 for the first header, 71 after a file that ended
// normally, and the type of the last block sent after a file broken off in the middle of a window.
TEST_F(GbpDoor, TheHeaderTypeFollowsTheLastDataFrame) {
  connect();
  addFile("A.BIN", pattern(100));
  addFile("B.BIN", pattern(5 * block()));
  addFile("C.BIN", pattern(100));
  startTransfer();
  EXPECT_EQ(pump()[0].type, 0);
  receiveFrame(19);
  pump();
  receiveFrame(13, le32(1000));
  receiveFrame(10);
  std::vector<Frame> frames = pump();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 71);  // after a completed file
  receiveFrame(19);
  // The caller's disk fills up in the middle of the window.
  pumpTransfer(f.door);
  pumpTransfer(f.door);
  const std::vector<Frame> blocks = framesIn(sentText());
  ASSERT_FALSE(blocks.empty());
  receiveFrame(18);
  const std::string sent = sentText();
  EXPECT_NE(sent.find("Not enough diskspace for B.BIN, not transferred"), std::string::npos);
  frames = framesIn(sent);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].type, 15);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].type, blocks.back().type);  // the last block sent
  // Above 72 means that more than one block had gone out, so the header type really follows the
  // last block and not just the first type of a window.
  EXPECT_GT(frames[1].type, 72);
}

TEST_F(GbpDoor, ACompletedFileCountsForTheCallersCounters) {
  connect();
  f.door.session.downloadKb = 10;
  f.door.session.kbToday = 4;
  f.door.session.downloadsCount = 2;
  addFile("KB.BIN", pattern(3000));
  // Set between the two addFile calls, so it applies to the second entry alone. The first file's
  // 3000 bytes count as 3 Kb: 10 becomes 13, 4 becomes 7 and the downloads go from 2 to 3. The
  // session totals include both files, 3 + 2 = 5 Kb.
  markers = "1 \r\n1 \r\n1 \r\n";  // the second file's area counts against nothing
  addFile("FREE.BIN", pattern(2000));
  startTransfer();
  for (int file = 0; file < 2; ++file) {
    pump();
    receiveFrame(19);
    pump();
    // Window numbers start at 1000 again for the second file.
    receiveFrame(13, le32(1000));
    receiveFrame(10);
  }
  EXPECT_EQ(f.door.session.downloadKb, 13);
  EXPECT_EQ(f.door.session.kbToday, 7);
  EXPECT_EQ(f.door.session.downloadsCount, 3);
  EXPECT_EQ(f.door.transfer.sessionKb, 5);
  EXPECT_EQ(f.door.transfer.sessionFiles, 2);
  EXPECT_FALSE(f.door.transfer.downloading);
}

TEST_F(GbpDoor, CancellingTheLastFileEndsTheListWithoutTransferFinished) {
  connect();
  addFile("A.BIN", pattern(100));
  addFile("B.BIN", pattern(10 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  pump();
  receiveFrame(13, le32(1000));
  receiveFrame(10);
  pump();
  receiveFrame(19);
  // A single step leaves the ten-block file unfinished, so the cancel hits it in the middle of its
  // data.
  pumpTransfer(f.door);
  line.sent.clear();
  cancelDownload(f.door);
  const std::string sent = sentText();
  EXPECT_NE(sent.find("Xfer interrupted, resume is possible"), std::string::npos);
  EXPECT_EQ(sent.find("Transfer finished"), std::string::npos);
  EXPECT_EQ(typesOf(framesIn(sent)), std::vector<int>{15});
  EXPECT_FALSE(f.door.transfer.downloading);
  EXPECT_EQ(f.door.transfer.sessionFiles, 1);
}

TEST_F(GbpDoor, AToneIsNeverResentAndNeverWaits) {
  connect();
  addFile("A.BIN", pattern(100));
  startTransfer();
  pump();  // the header waits for its answer
  sendFrame(f.door, 22, std::string("\xB8\x01\x09\x00", 4));
  // The tone is not recorded as the last frame. If it were, the timeout would repeat the tone
  // instead of the header the peer still has to answer.
  EXPECT_EQ(f.door.transfer.lastFrameType, 0);
  line.sent.clear();
  f.clock.advanceTicks(253);
  // The comma runs the step first and takes the text afterwards, so the string holds what that
  // step sent.
  const std::string sent = (pumpTransfer(f.door), sentText());
  const std::vector<Frame> frames = framesIn(sent);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 0);
  EXPECT_NE(sent.find("TimeOut [#1]"), std::string::npos);
}

TEST_F(GbpDoor, ASilentPeerGetsTheWindowEndAgainAfterTheTimeOut) {
  connect();
  addFile("A.BIN", pattern(30 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  pump();
  // No window has been answered yet, so the long wait applies: 250 ticks are still within it, 253,
  // about 14 seconds, are past it.
  f.clock.advanceTicks(250);
  EXPECT_TRUE(pump().empty());
  f.clock.advanceTicks(3);
  const std::vector<Frame> frames = pump(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 71);
}

TEST_F(GbpDoor, ASecondHelloDuringATransferLeavesTheAwaitedFrame) {
  connect();
  addFile("A.BIN", pattern(30 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  pump();
  receiveFrame(14, "A");
  EXPECT_EQ(typesOf(pump()), std::vector<int>{11});
  EXPECT_TRUE(f.door.transfer.awaitingAnswer);
  // Answering the hello must not replace the frame being waited for: the timeout repeats the
  // window end 71, not the 11 just sent.
  f.clock.advanceTicks(253);
  EXPECT_EQ(typesOf(pump(1)), std::vector<int>{71});
}

TEST_F(GbpDoor, AFileGoneFromItsAreaIsSkipped) {
  connect();
  addFile("GONE.BIN", "x");
  addFile("HERE.BIN", "y");
  startTransfer();
  // Removed after the list was written, as when a file disappears between its selection and its
  // turn.
  std::filesystem::remove(f.dir.path() + "AREA/GONE.BIN");
  const std::vector<Frame> frames = pump();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().payload.substr(0, 9), "HERE.BIN\x01");
}

TEST_F(GbpDoor, ABannerGetsTheQuotedPathOfTheCopy) {
  connect();
  f.environment.values["GABBLER_DRIVE_L"] = f.dir.path() + "AREA";
  f.door.config.copyDrives = "L";
  f.door.config.bannerShellCommand = "ADDBANNER *F /BBS/AD.TXT";
  addFile("IT'S $(X).ZIP", "content");
  startTransfer();
  pump();
  ASSERT_EQ(f.shell.commands.size(), 1u);
  // Single quotes keep a shell from expanding $(X). A quote cannot stand inside them, so IT'S
  // closes the string, adds an escaped quote and opens it again: 'IT'\''S.
  EXPECT_EQ(f.shell.commands[0], "ADDBANNER '" + f.dir.path() + "IT'\\''S $(X).ZIP' /BBS/AD.TXT");
  receiveFrame(19);
  pump();
  receiveFrame(13, le32(1000));
  receiveFrame(10);
  EXPECT_FALSE(f.dir.exists("IT'S $(X).ZIP"));  // the copy is gone again
}

TEST_F(GbpDoor, EndingTheSessionWaitsForTheAnswer) {
  connect();
  idle.onWait = [&] {
    // Feeds the answer once the door has sent its one end frame. The other conditions keep it from
    // being fed again while it is unread or after the session has ended.
    if (framesIn(line.sent).size() == 1 && line.input.empty() && f.door.transfer.gbpConnected)
      line.input = encodeFrame(16, "");
  };
  endGbpSession(f.door);
  EXPECT_FALSE(f.door.transfer.gbpConnected);
  EXPECT_EQ(typesOf(framesIn(line.sent)), std::vector<int>{16});
}

TEST_F(GbpDoor, EndingTheSessionGivesUpAfterFourAttempts) {
  connect();
  // Nobody answers here. The four waits still end, because each idle call moves the fake clock,
  // and the door counts as disconnected afterwards.
  endGbpSession(f.door);
  EXPECT_EQ(typesOf(framesIn(line.sent)), (std::vector<int>{16, 16, 16, 16}));
  EXPECT_FALSE(f.door.transfer.gbpConnected);
}

// --- damaged input ---

struct BadInput {
  const char* name;
  std::string bytes;
  std::vector<int> answer;      // frames the door sends next
  std::string keysAfter;        // what the input poll gives as typed keys
};

class DamagedFrames : public GbpDoor, public ::testing::WithParamInterface<BadInput> {};

TEST_P(DamagedFrames, EndInAResendRequestOrAreIgnored) {
  connect();
  const BadInput& c = GetParam();
  const std::string keys = receive(c.bytes);
  EXPECT_EQ(typesOf(pump(3)), c.answer);
  EXPECT_EQ(keys, c.keysAfter);
  EXPECT_TRUE(f.door.transfer.gbpConnected);
}

std::string badCheck() {
  std::string fr = encodeFrame(13, le32(1000));
  // Flips one bit of the check byte, the last but one; the frame ends in a fixed 0. 13 + 4 + 0xE8
  // + 0x03 = 252, or 0xFC, becomes 0xBC, so length and payload are intact and the sum alone is
  // wrong.
  fr[fr.size() - 2] ^= 0x40;
  return fr;
}

// The short frame announces four payload bytes and brings one. The oversized length is 0xEA60 =
// 60000; its header is dropped and the "ab" behind it comes back as keys. An unknown type with a
// correct check value is swallowed without an answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFrames,
    ::testing::Values(
        BadInput{"badCheckValue", badCheck(), {17}, ""},
        BadInput{"shortFrame", std::string("\x03\x0d\x04\x00\xe8", 5), {17}, ""},
        BadInput{"oversizedLength", std::string("\x03\x0d\x60\xea", 4) + "ab", {17}, "ab"},
        BadInput{"unknownType", encodeFrame(99, "xyz"), {}, ""},
        BadInput{"garbageAroundAFrame", "q!" + encodeFrame(99, "") + "zz", {}, "q!zz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GbpDoor, AFrameSplitAcrossReadsIsPutTogether) {
  connect();
  addFile("A.BIN", pattern(100));
  startTransfer();
  pump();
  const std::string answer = encodeFrame(19, "");
  std::string rest = answer.substr(2);
  // An empty frame has six bytes. Two are on the line at first and the other four arrive one per
  // wait, so the door has to keep the partial frame while it idles.
  idle.onWait = [&] {
    if (!rest.empty()) {
      line.input += rest.substr(0, 1);
      rest.erase(0, 1);
    }
  };
  receive(answer.substr(0, 2));
  EXPECT_EQ(typesOf(pump()), dataAndEnd(0, 0, true));
}

TEST_F(GbpDoor, GarbageFloodBetweenFramesNeverStopsTheTransfer) {
  connect();
  addFile("A.BIN", pattern(3 * block()));
  startTransfer();
  pump();
  std::string flood = pattern(4000, 7);
  receive(flood);
  line.sent.clear();
  // The flood may hold bytes that look like a broken frame; clearing the flag keeps a pending
  // resend request out of the rest of the test.
  f.door.transfer.badFrameArrived = false;
  receiveFrame(19);
  std::vector<Frame> frames = pump();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().type, 10);
}


// --- a lost window end or answer ---

TEST_F(GbpDoor, OnceThePeerHasAnsweredAWindowALostWindowEndIsSentAgainWithinSeconds) {
  connect();
  addFile("BIG.BIN", pattern(45 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  ASSERT_EQ(typesOf(pump()), dataAndEnd(0, 20, false));
  receiveFrame(13, le32(1000));  // answered at once: the turnaround is short
  ASSERT_EQ(typesOf(pump()), dataAndEnd(0, 20, false));
  // This window end never arrives: it goes again after two seconds, not fourteen.
  f.clock.advanceTicks(36);
  EXPECT_TRUE(pump().empty());
  // The 37th tick ends the shortened wait: at about 18.2 ticks a second that is just over two
  // seconds.
  f.clock.advanceTicks(1);
  const std::string sent = (pumpTransfer(f.door), sentText());
  EXPECT_EQ(typesOf(framesIn(sent)), std::vector<int>{71});
  EXPECT_NE(sent.find("TimeOut [#1]"), std::string::npos);
}

TEST_F(GbpDoor, ARepeatedAnswerToAWindowAlreadyTakenIsIgnored) {
  connect();
  addFile("BIG.BIN", pattern(45 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  const std::vector<Frame> first = pump();
  receiveFrame(13, le32(1000));
  // The window end went out twice, so its answer comes twice; the repeat arrives before
  // the next window has gone out whole, and once more in the middle of it.
  receiveFrame(13, le32(1000));
  for (int i = 0; i < 5; ++i) pumpTransfer(f.door);
  receiveFrame(13, le32(1000));
  for (int i = 0; i < 100; ++i) pumpTransfer(f.door);
  const std::string sent = sentText();
  const std::vector<Frame> next = framesIn(sent);
  EXPECT_EQ(typesOf(next), dataAndEnd(0, 20, false));
  ASSERT_FALSE(next.empty());
  EXPECT_NE(next[0].payload, first[0].payload) << "the window taken is never sent again";
  // The second window is out and its answer, 1001, is still to come. The number stays at 1000, so
  // the two repeats did not move it on.
  EXPECT_EQ(f.door.transfer.windowNumber, 1000u);
  EXPECT_EQ(sent.find("out of Sync"), std::string::npos);
  receiveFrame(13, le32(1001));
  EXPECT_EQ(typesOf(pump()), dataAndEnd(0, 3, true));  // 3 whole blocks and an empty rest
}

TEST_F(GbpDoor, ARepeatedDamageReportDoesNotStartThePassAgain) {
  connect();
  addFile("TWO.BIN", pattern(30 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  pump();
  receiveFrame(12, std::string(1, '\x05'));  // the answer to the window end
  // Blocks 5 to 7 have gone out again, so the pass started at 5 and continues with block 8, type
  // 80.
  EXPECT_EQ(typesOf(pump(2)), (std::vector<int>{77, 78, 79}));
  // The same report again (the window end went out twice), or one for a block of this
  // pass: everything from block 5 on is going again, and the window end that follows
  // is answered.
  receiveFrame(12, std::string(1, '\x05'));
  receiveFrame(12, std::string(1, '\x09'));
  EXPECT_EQ(typesOf(pump(2)), (std::vector<int>{80, 81, 82, 83}));
  // A block before the pass is news.
  receiveFrame(12, std::string(1, '\x03'));
  EXPECT_EQ(typesOf(pump()), dataAndEnd(3, 20, false));
  // The first report and the one for block 3 count; the two that fell within the running pass do
  // not.
  EXPECT_EQ(f.door.transfer.badCrcCount, 2);
}

// --- a line that hides its output queue (a pseudo terminal) ---

struct PacedGbpDoor : GbpDoor {
  // Without a visible queue the door cannot ask how much is still unsent, so lineBacklog has to
  // follow from the bytes sent, the line speed and the clock.
  PacedGbpDoor() { line.queueVisible = false; }
  // Bytes of one block frame at 9600 bps: 2 x 255 bytes and the frame's 6.
  static constexpr int64_t blockFrame = 516;
};

TEST_F(PacedGbpDoor, BlocksLeaveAtTheLinesSpeed) {
  connect();
  addFile("BIG.BIN", pattern(30 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  ASSERT_EQ(typesOf(pump()), std::vector<int>{72});
  // 960 bytes a second: the block needs 537 ms; the next one goes when at most 50 ms of
  // it are left.
  f.clock.advanceMilliseconds(450);
  EXPECT_TRUE(pump().empty());
  // In 450 ms 432 bytes leave, so at least 84 of the block's 516 remain, more than the 48 that
  // correspond to 50 ms. Another 100 ms clears them.
  EXPECT_GT(lineBacklog(f.door), 48);
  f.clock.advanceMilliseconds(100);
  EXPECT_EQ(typesOf(pump()), std::vector<int>{73});
}

TEST_F(PacedGbpDoor, ChatTextNeverWaitsBehindMoreThanABlock) {
  connect();
  // Twenty blocks and the empty rest make exactly one window of 21, so the whole file can go out
  // without an answer from the peer.
  addFile("BIG.BIN", pattern(20 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  int64_t most = 0;
  for (int step = 0; step < 2000 && f.door.transfer.fileInProgress; ++step) {
    pumpTransfer(f.door);
    if (step % 7 == 0) sendString(f.door, "chat");
    most = std::max(most, lineBacklog(f.door));
    f.clock.advanceMilliseconds(10);
  }
  EXPECT_FALSE(f.door.transfer.fileInProgress) << "the whole file went out";
  // A block may start while 48 bytes are still waiting, so its 516 come on top of those. Without
  // pacing, the twenty blocks would pile up to more than 10,000 bytes.
  EXPECT_LE(most, blockFrame + 48 + 20);
}

TEST_F(PacedGbpDoor, AnAnswerShowsTheLineHasCaughtUp) {
  connect();
  addFile("BIG.BIN", pattern(30 * block()));
  startTransfer();
  pump();
  receiveFrame(19);
  // Steps until the last block of the window has been handed to the line; the step limit ends the
  // loop if that never happens.
  for (int step = 0; step < 2000 && f.door.transfer.blockIndex <= f.door.transfer.lastBlockIndex; ++step) {
    pumpTransfer(f.door);
    f.clock.advanceMilliseconds(20);
  }
  line.sent.clear();
  ASSERT_GT(lineBacklog(f.door), 48);  // the last block is still leaving, by the clock
  // The caller's program answered the window end: everything before it has left.
  receiveFrame(13, le32(1000));
  // The clock has not moved since the backlog was checked, so the next block can go out only
  // because the answer cleared the estimate.
  EXPECT_EQ(typesOf(pump()), std::vector<int>{72});
}

}  // namespace
}  // namespace gabbler
