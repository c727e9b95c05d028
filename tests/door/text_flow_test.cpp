// The flow of typed text: the writer's QuickType batches and the shift of its text record,
// and the readers' positions, quiet-member rule, early stop and locked records.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <string>

#include "door/exchange/chat_text.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/input.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using test::ChatMember;
using test::ChatRoom;
namespace terminal = test::terminal;

struct TwoInChat : ::testing::Test, test::AnnAndBob {
  // Ann's TextRecord as stored: generation, textLength, text area.
  std::string annRecord() {
    const std::string all = room.dir.read("CHATSTXT.CHT");
    return all.substr(size_t(ann.door.exchange.ownChannel - 1) * 252, 252);
  }
  int annLength() { return uint8_t(annRecord()[1]); }
  int annGeneration() { return uint8_t(annRecord()[0]); }
  // Ann's window on Bob's screen, row r of it.
  std::string seenByBob(int r) { return bob.view().rowTrimmed(1 + r); }
  // Ann's "hello" line reaches Bob, she falls quiet for him (100 ticks), then writes
  // `typed`; gives Ann's entry in Bob's table.
  MemberEntry& annQuietThenTypes(const std::string& typed) {
    ann.type("hello\r");
    room.deliver();
    MemberEntry& annOnBob = bob.door.chat.members[0];
    annOnBob.lastTextTick = room.clock.ticks() - 100;
    annOnBob.pollNow = false;
    ann.type(typed);
    flushTypedText(ann.door);
    return annOnBob;
  }
};

struct QuickTypeCase {
  const char* name;
  int buffer;
  std::string typed;
  int writtenAtOnce, writtenAfterIdle;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const QuickTypeCase& c, std::ostream* os) { *os << c.name; }

class QuickType : public TwoInChat, public ::testing::WithParamInterface<QuickTypeCase> {};

TEST_P(QuickType, BatchesAreWrittenWhenFullAtALineEndOrWhenIdle) {
  const QuickTypeCase& c = GetParam();
  ann.door.config.quickTypeBuffer = int16_t(c.buffer);
  ann.type(c.typed);
  EXPECT_EQ(annLength(), c.writtenAtOnce);
  flushTypedText(ann.door);  // the idle step
  EXPECT_EQ(annLength(), c.writtenAfterIdle);
  EXPECT_EQ(annRecord().substr(2, size_t(c.writtenAfterIdle)), c.typed);
  EXPECT_EQ(annGeneration(), 0);
  // Nothing left: the next key waits for its batch again.
  ann.type("z");
  EXPECT_EQ(annLength(), c.buffer == 1 ? c.writtenAfterIdle + 1 : c.writtenAfterIdle);
}

INSTANTIATE_TEST_SUITE_P(TextFlow, QuickType,
                         ::testing::Values(QuickTypeCase{"Pause", 5, "abc", 0, 3},
                                           QuickTypeCase{"FullBatch", 5, "abcdef", 5, 6},
                                           QuickTypeCase{"LineEnd", 5, "ab\r", 3, 3},
                                           QuickTypeCase{"EveryKey", 1, "abc", 3, 3}),
                         [](const auto& info) { return info.param.name; });

// Real files whose next writes to one handle fail (a network share gone for a moment).
struct FailingWrites : platform::PosixFiles {
  platform::Handle failing = platform::noHandle;
  int failures = 0;
  int write(platform::Handle handle, int64_t position, const void* data, size_t count) override {
    if (handle == failing && failures > 0) {
      --failures;
      return platform::dosError::writeFault;
    }
    return PosixFiles::write(handle, position, data, count);
  }
};

TEST_F(TwoInChat, AFailedTextWriteIsKeptForTheNextPassAndLoggedOnce) {
  FailingWrites failing;
  failing.failing = ann.door.exchange.chatText;
  failing.failures = 3;
  ann.door.os.files = &failing;
  ann.door.config.quickTypeBuffer = 1;
  const std::string log = ann.door.session.logFileName;
  ann.type("a");
  flushTypedText(ann.door);
  flushTypedText(ann.door);
  EXPECT_EQ(annLength(), 0);
  ann.type("b");  // the fourth try: written, with what the failed ones kept
  EXPECT_EQ(annLength(), 2);
  EXPECT_EQ(annRecord().substr(2, 2), "ab");
  room.deliver();
  EXPECT_EQ(seenByBob(1), "ab_");
  const std::string logged = room.dir.read(log.substr(log.rfind('/') + 1));
  const std::string line = "Error writing " + room.dir.path() + "CHATSTXT.CHT";
  ASSERT_NE(logged.find(line), std::string::npos) << logged;
  EXPECT_EQ(logged.find(line, logged.find(line) + 1), std::string::npos) << "logged once";
}

TEST_F(TwoInChat, AloneInTheChatTheIdleStepWritesNothing) {
  room.leave(1);
  ann.type("abc");
  flushTypedText(ann.door);
  EXPECT_EQ(annLength(), 0);
}

TEST_F(TwoInChat, PastTheTextAreaTheRecordShiftsAndReadersFollow) {
  ann.door.config.quickTypeBuffer = 1;
  std::string typed;
  for (int i = 0; i < 251; ++i) typed += char('a' + i % 26);
  ann.type(typed.substr(0, 250));
  room.deliver();
  EXPECT_EQ(annLength(), 250);
  EXPECT_EQ(bob.window(1).readPosition, 250);
  ann.type(typed.substr(250));
  EXPECT_EQ(annGeneration(), 1);
  EXPECT_EQ(annLength(), 51);
  EXPECT_EQ(annRecord().substr(2), typed.substr(200) + std::string(199, ' '));
  room.deliver();
  EXPECT_EQ(bob.window(1).readPosition, 51);
  EXPECT_EQ(bob.window(1).readGeneration, 1);
  // Every character arrived once: both screens hold the same window text.
  for (int r = 0; r < 11; ++r)
    EXPECT_EQ(bob.door.windows.screenText[size_t(1 + r)], ann.door.windows.screenText[size_t(13 + r)]);
}

TEST_F(TwoInChat, AfterGeneration250ComesGeneration1) {
  ann.door.config.quickTypeBuffer = 1;
  ann.door.flow.ownGeneration = 250;
  ann.door.flow.ownText = std::string(250, 'q');
  ann.door.flow.ownLength = 250;
  ann.type("r");
  EXPECT_EQ(annGeneration(), 1);
  EXPECT_EQ(annLength(), 51);
}

TEST_F(TwoInChat, AReaderBeyondAResetRecordStartsAgainFromTheStart) {
  ann.type("first words\r");
  room.deliver();
  EXPECT_EQ(bob.window(1).readPosition, 12);
  resetOwnText(ann.door);  // as when Ann's door enters again
  ann.type("new\r");
  room.deliver();
  EXPECT_EQ(bob.window(1).readPosition, 4);
  EXPECT_EQ(seenByBob(1), "first words");
  EXPECT_EQ(seenByBob(2), "new");
}

TEST_F(TwoInChat, AQuietMemberIsReadAboutEvery36Ticks) {
  annQuietThenTypes("x");
  // Passed over until 126 ticks after his last text, then read at the next poll.
  for (int poll = 0; poll < 20; ++poll) ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "_");
  for (int poll = 0; poll < 10; ++poll) ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "x_");
  // Having just typed, he is read at every poll.
  ann.type("y");
  flushTypedText(ann.door);
  ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "xy_");
}

// A paste or a macro can write more than a shift of the record within the 36 ticks a
// quiet member waits for his next read: a change of the exchange directory makes him due.
TEST_F(TwoInChat, AQuietMemberIsReadAtOnceAfterTheExchangeDirectoryChanged) {
  MemberEntry& annOnBob = annQuietThenTypes("x");
  ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "_");
  bob.idle.directoryChanged = true;  // the wait that ends this poll sees Ann's write
  ChatRoom::pollOnce(bob);
  ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "x_");

  // Found in the middle of her next write, she is looked at again at the next poll.
  annOnBob.lastTextTick = room.clock.ticks() - 100;
  ann.type("y");
  flushTypedText(ann.door);
  lockOwnText(ann.door);
  bob.idle.directoryChanged = true;
  ChatRoom::pollOnce(bob);
  ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "x_");
  unlockOwnText(ann.door);
  ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(2), "xy_");
}

// Numbered words of five bytes: word n starts at byte 5 * (n - 1) of the typed stream.
std::string numberedWords(int from, int to) {
  std::string out;
  for (int n = from; n <= to; ++n) {
    char word[16];
    std::snprintf(word, sizeof word, "%04d ", n);
    out += word;
  }
  return out;
}

// A reader that missed two shifts goes back by both: he shows all the record still holds
// (from byte 400 of the stream on), not only what lies past his old position.
TEST_F(TwoInChat, AReaderThatMissedTwoShiftsShowsAllTheRecordStillHolds) {
  ann.type(numberedWords(1, 46));
  room.deliver();
  // Bob's door is busy elsewhere while Ann types on (a shift waits for readers only
  // a moment, then goes ahead).
  for (int n = 47; n <= 100; ++n) {
    ann.type(numberedWords(n, n));
    room.clock.advanceTicks(5);
  }
  flushTypedText(ann.door);
  EXPECT_EQ(annGeneration(), 2);
  EXPECT_EQ(annRecord().substr(2, 5), "0081 ");
  room.deliver();
  std::string shown;
  for (int r = 1; r <= 11; ++r) shown += seenByBob(r) + "|";
  EXPECT_NE(shown.find("0046 0081 0082"), std::string::npos) << shown;
  EXPECT_NE(shown.find("0100"), std::string::npos) << shown;
}

// Rows of a member's screen, joined.
std::string shownIn(ChatMember& m, int firstRow, int lastRow) {
  std::string all;
  for (int r = firstRow; r <= lastRow; ++r) all += m.view().rowTrimmed(r) + "|";
  return all;
}

// Words n to m in order, each once, and none missing, in the joined rows `shown`.
testing::AssertionResult wordsInOrder(const std::string& shown, int from, int to) {
  size_t at = 0;
  for (int n = from; n <= to; ++n) {
    char word[16];
    std::snprintf(word, sizeof word, "%04d", n);
    const size_t found = shown.find(word, at);
    if (found == std::string::npos)
      return testing::AssertionFailure() << "word " << word << " missing or out of order in " << shown;
    at = found + 4;
  }
  return testing::AssertionSuccess();
}

struct BurstCase {
  const char* name;
  int buffer;      // QuickType buffer
  int words;       // five bytes each, typed within one tick (a macro's replacement, a paste)
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class Burst : public TwoInChat, public ::testing::WithParamInterface<BurstCase> {};

// Text typed faster than the readers read (a long macro replacement, a paste) never shifts
// unread text out of the record: the shift waits, the rest in the QuickType buffer, until
// the readers have had their time; then everything arrives, in order.
TEST_P(Burst, WaitsAtTheShiftUntilTheReadersHadTheirTime) {
  const BurstCase& c = GetParam();
  ann.door.config.quickTypeBuffer = int16_t(c.buffer);
  ann.type("0001 0002 0003 0004 0005 0006 0007 0008 0009 0010\r");  // 50 bytes
  room.deliver();
  ann.type(numberedWords(11, 10 + c.words));
  // Within the same tick: what fits is written, nothing is shifted out; the rest waits.
  EXPECT_EQ(annGeneration(), 0);
  EXPECT_EQ(annRecord().substr(2, 4), "0001");
  EXPECT_EQ(size_t(annLength()) + ann.door.flow.typedBuffer.size(), size_t(50 + 5 * c.words));
  EXPECT_GT(annLength(), 250 - c.buffer);
  // However often the writer is asked, the shift waits for time to pass.
  for (int i = 0; i < 5; ++i) flushTypedText(ann.door);
  EXPECT_EQ(annGeneration(), 0);
  // The readers read, time passes, the rest goes out a shift at a time.
  room.deliver();
  room.deliver();
  EXPECT_TRUE(ann.door.flow.typedBuffer.empty());
  EXPECT_GE(annGeneration(), 1);
  EXPECT_TRUE(wordsInOrder(shownIn(bob, 2, 12), 1, 10 + c.words));
}

INSTANTIATE_TEST_SUITE_P(TextFlow, Burst,
                         ::testing::Values(BurstCase{"Replacement250", 5, 50},
                                           BurstCase{"Longest255", 5, 51},
                                           BurstCase{"PasteOfTwoRecords", 15, 100},
                                           BurstCase{"EveryKeyAlone", 1, 51}),
                         [](const auto& info) { return info.param.name; });

// A reader reads a member who has been quiet only about every 36 ticks (when nothing
// wakes him): the first shift after a quiet spell waits for that turn.
TEST_F(TwoInChat, AfterAQuietSpellTheFirstShiftWaitsForAQuietReadersTurn) {
  annQuietThenTypes("");  // Ann's "hello" long read; she has been quiet for a while
  room.clock.advanceTicks(100);
  ann.door.config.quickTypeBuffer = 1;
  ann.type(numberedWords(1, 50));  // with "hello" more than the record holds
  room.clock.advanceTicks(10);     // a reader woken by the writes has read them by now
  ann.type("x");
  EXPECT_EQ(annGeneration(), 0);
  room.clock.advanceTicks(28);     // 38 ticks after her first write: read by now
  ann.type("y");
  EXPECT_EQ(annGeneration(), 1);
}

// Only what the shift drops matters: a short burst that fills the record shifts at once
// when the first 200 bytes were read long ago.
TEST_F(TwoInChat, AShiftOfTextReadLongAgoDoesNotWait) {
  ann.type(numberedWords(1, 44) + "\r");  // 221 bytes
  room.deliver();
  ann.type(numberedWords(45, 56));  // 60 bytes within one tick
  flushTypedText(ann.door);
  EXPECT_EQ(annGeneration(), 1);
  EXPECT_TRUE(ann.door.flow.typedBuffer.empty());
  room.deliver();
  EXPECT_TRUE(wordsInOrder(shownIn(bob, 2, 12), 1, 56));
}

TEST_F(TwoInChat, AloneInTheChatNothingWaitsForReaders) {
  room.leave(1);
  ann.door.config.quickTypeBuffer = 1;
  ann.type(numberedWords(1, 60));
  EXPECT_EQ(annGeneration(), 1);
  EXPECT_TRUE(ann.door.flow.typedBuffer.empty());
  EXPECT_FALSE(typedTextBacklogged(ann.door));
}

TEST_F(TwoInChat, AFullBufferWaitingForTheReadersStopsTheReadingOfKeys) {
  ann.type("hello\r");
  ann.door.config.quickTypeBuffer = 15;
  ann.type(numberedWords(1, 48));
  EXPECT_FALSE(typedTextBacklogged(ann.door));
  ann.type(numberedWords(49, 100));
  EXPECT_TRUE(typedTextBacklogged(ann.door));
  ann.line.input = "k";
  ann.door.input.lastTimeCheck = room.clock.ticks();
  EXPECT_EQ(pollInput(ann.door), "");  // the k waits on the line
  EXPECT_EQ(ann.line.input, "k");
  room.deliver();
  room.deliver();
  room.deliver();
  EXPECT_FALSE(typedTextBacklogged(ann.door));
  ann.door.input.lastTimeCheck = room.clock.ticks();
  EXPECT_EQ(pollInput(ann.door), "k");
  EXPECT_TRUE(wordsInOrder(shownIn(bob, 2, 12), 1, 100));
}

TEST_F(TwoInChat, NothingIsReadWhileTheOwnerHoldsHisRecordLock) {
  ann.type("ab\r");
  lockOwnText(ann.door);
  for (int poll = 0; poll < 40; ++poll) ChatRoom::pollOnce(bob);
  EXPECT_EQ(seenByBob(1), "_");
  unlockOwnText(ann.door);
  room.deliver();
  EXPECT_EQ(seenByBob(1), "ab");
}

// The owner's unlock wakes no reader: a reader that found the record locked looks again
// a moment later instead of at the next tick, but not forever for a lock that stays.
TEST_F(TwoInChat, AReaderThatFindsARecordLockedLooksAgainAtOnce) {
  // The room's time, with 40 ms to the next tick: a normal wait lasts 40 ms.
  struct TickAway : platform::Clock {
    platform::Clock& time;
    explicit TickAway(platform::Clock& c) : time(c) {}
    int32_t ticks() override { return time.ticks(); }
    platform::DateTime now() override { return time.now(); }
    int millisecondsToNextTick() override { return 40; }
  } clock(room.clock);
  bob.door.os.clock = &clock;
  // Ann has just typed: Bob reads her record at every poll.
  auto pollWhileAnnTypes = [&] {
    bob.door.chat.members[0].lastTextTick = room.clock.ticks();
    ChatRoom::pollOnce(bob);
  };
  ann.type("ab\r");
  lockOwnText(ann.door);
  pollWhileAnnTypes();
  EXPECT_EQ(bob.door.flow.busyPolls, 1);
  EXPECT_EQ(bob.idle.lastTimeoutMs, 1);
  for (int poll = 2; poll <= 11; ++poll) pollWhileAnnTypes();
  EXPECT_EQ(bob.door.flow.busyPolls, 11);
  EXPECT_EQ(bob.idle.lastTimeoutMs, 40);
  unlockOwnText(ann.door);
  pollWhileAnnTypes();
  EXPECT_EQ(seenByBob(1), "ab");
  EXPECT_EQ(bob.door.flow.busyPolls, 0);
  pollWhileAnnTypes();
  EXPECT_EQ(bob.idle.lastTimeoutMs, 40);
}

TEST(TextPoll, WaitingInputStopsThePollAndTheNextOneGoesOn) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  ChatMember& bob = room.join("Bob", "Brown", 2, terminal::ansi);
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  ChatRoom::pollOnce(cid);  // just entered: the others are due from the next poll on
  ann.type("from ann\r");
  bob.type("from bob\r");
  cid.line.input = "k";  // Cid has typed
  ChatRoom::pollOnce(cid);
  EXPECT_TRUE(cid.door.flow.inputWaits);
  EXPECT_EQ(cid.door.flow.pollStart, 2);
  EXPECT_EQ(cid.view().rowTrimmed(2), "from ann");
  EXPECT_EQ(cid.view().rowTrimmed(10), "_");  // Bob's window not read yet
  ChatRoom::pollOnce(cid);
  EXPECT_EQ(cid.view().rowTrimmed(10), "from bob");
  EXPECT_EQ(cid.door.flow.pollStart, 1);
  cid.line.input.clear();
  ChatRoom::pollOnce(cid);
  EXPECT_FALSE(cid.door.flow.inputWaits);
}

// A look that finds nothing new does not ask the line (a system call a look, at every poll
// of every active member), but a key that waits is still seen before the door sleeps.
TEST(TextPoll, LooksThatFindNothingAskTheLineOnceAPass) {
  struct CountingLine : platform::RecordingLine {
    int asked = 0;
    size_t available() override {
      ++asked;
      return RecordingLine::available();
    }
  };
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  ChatMember& bob = room.join("Bob", "Brown", 2, terminal::ansi);
  ChatMember& cid = room.join("Cid", "Cole", 3, terminal::ansi);
  ChatMember& dan = room.join("Dan", "Dale", 4, terminal::ansi);
  room.settle();
  ChatRoom::pollOnce(dan);  // just entered: the others are due from the next poll on
  for (ChatMember* writer : {&ann, &bob, &cid}) {
    writer->type("from " + writer->door.session.firstName + "\r");
    flushTypedText(writer->door);
  }
  ChatRoom::pollOnce(dan);  // Dan reads all three: active writers, looked at in every poll
  ASSERT_TRUE(dan.view().contains("from Cid"));
  CountingLine line;
  dan.door.os.line = &line;
  ChatRoom::pollOnce(dan);
  EXPECT_EQ(line.asked, 1);
  EXPECT_FALSE(dan.door.flow.inputWaits);
  line.input = "k";
  line.asked = 0;
  ChatRoom::pollOnce(dan);
  EXPECT_TRUE(dan.door.flow.inputWaits);
  EXPECT_EQ(line.asked, 1);
  ann.type("more\r");  // text drawn: the line is asked at once, the pass stops there
  flushTypedText(ann.door);
  line.asked = 0;
  ChatRoom::pollOnce(dan);
  EXPECT_TRUE(dan.door.flow.inputWaits);
  EXPECT_EQ(line.asked, 1);
  EXPECT_NE(line.sent.find("more"), std::string::npos);
}

TEST(TextPoll, ArrivingTextClearsAWaitingPromptsMarkFirst) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  ChatMember& bob = room.join("Bob", "Brown", 2, terminal::ansi);
  room.settle();
  bob.door.input.lineInputActive = true;
  bob.door.input.inputUndisturbed = true;
  ChatRoom::pollOnce(bob);
  EXPECT_TRUE(bob.door.input.inputUndisturbed);  // nothing drawn, nothing to put back
  ann.type("hi\r");
  room.deliver();
  EXPECT_FALSE(bob.door.input.inputUndisturbed);
  // An event taken does the same.
  bob.door.input.inputUndisturbed = true;
  broadcastEvent(ann.door, event::pagingSysop);
  room.settle();
  EXPECT_FALSE(bob.door.input.inputUndisturbed);
}

}  // namespace
}  // namespace gabbler
