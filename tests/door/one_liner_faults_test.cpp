// A private one-liner under injected faults on the sender's side: whatever open, write or
// lock of PRIVATE.CHT, NOTIFY.CHT or LOCKS.CHT fails, the recipient's records end either
// as they were or with the whole line and its event, and a sender whose line did not go
// is told so.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.hpp"
#include "door/exchange/one_liner_send.hpp"
#include "door/screen/menu_bar.hpp"
#include "platform/testing/faulty_files.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using namespace platform;

struct Records {
  std::string oneLiner, notify;
  bool operator==(const Records&) const = default;
};

Records recordsOf(const test::ChatRoom& room, const test::ChatMember& m) {
  const size_t c = size_t(m.door.exchange.ownChannel - 1);
  return {room.dir.read("PRIVATE.CHT").substr(c * 60, 60), room.dir.read("NOTIFY.CHT").substr(c * 2, 2)};
}

// ESC M O as the menu runs it; true when the door ended on the way.
bool sendFrom(test::ChatMember& m, const std::string& answers) {
  m.line.input = answers;
  m.door.session.menuLevel = 1;
  try {
    showMenuBar(m.door);
    preparePrompt(m.door);
    sendOneLiner(m.door);
    removeMenuBar(m.door);
  } catch (const DoorExit&) {
    return true;
  }
  return false;
}

TEST(OneLinerFaults, TheRecipientGetsTheWholeLineOrNothingAndTheSenderKnowsWhich) {
  const std::string text = "Hello Bob!";
  Records sent;
  {
    test::AnnAndBob p;
    ASSERT_FALSE(sendFrom(p.ann, "2\r" + text + "\r"));
    sent = recordsOf(p.room, p.bob);
    ASSERT_EQ(sent.oneLiner, padText(text, 60));
  }
  struct Fault {
    FileCall kind;
    int error;
    size_t partial;
  };
  const Fault faults[] = {
      {FileCall::open, dosError::sharingViolation, 0}, {FileCall::open, dosError::accessDenied, 0},
      {FileCall::read, dosError::readFault, 0},        {FileCall::write, dosError::writeFault, 0},
      {FileCall::write, dosError::diskFull, 5},        {FileCall::lock, dosError::lockViolation, 0},
  };
  int struck = 0;
  for (const Fault& fault : faults) {
    for (int nth = 1; nth < 30; ++nth) {
      test::AnnAndBob p;
      const Records before = recordsOf(p.room, p.bob);
      FaultyFiles faulty(p.ann.files);
      p.ann.door.os.files = &faulty;
      faulty.failNth(fault.kind, nth, fault.error, ".CHT", fault.partial);
      const bool ended = sendFrom(p.ann, "2\r" + text + "\r");
      if (!faulty.fired()) break;
      ++struck;
      SCOPED_TRACE("call " + std::to_string(nth) + " of kind " + std::to_string(int(fault.kind)) +
                   " failing with " + std::to_string(fault.error));
      const Records now = recordsOf(p.room, p.bob);
      // The event is only ever written after the whole line.
      if (now.notify != before.notify) {
        EXPECT_EQ(now, sent);
      }
      const bool toldSent = p.ann.line.sent.find("Private one-liner sent to Bob Brown") != std::string::npos;
      if (now == sent) {
        EXPECT_TRUE(toldSent || ended);
      } else {
        EXPECT_FALSE(toldSent);
        EXPECT_EQ(now.notify, before.notify);
      }
    }
  }
  EXPECT_GT(struck, 0);
}

// A disk that keeps failing is no sign of the recipient: the sender reads what failed, the
// recipient keeps his records and stays one to send to once the disk works again.
TEST(OneLinerFaults, AFileThatKeepsFailingIsReportedAndTheRecipientStaysReachable) {
  const std::string text = "Hello Bob!";
  struct Case {
    FileCall kind;
    int error;
    const char* path;
    const char* told;
  };
  const Case cases[] = {
      {FileCall::write, dosError::writeFault, "PRIVATE.CHT", "Error writing PRIVATE.CHT, message not sent"},
      {FileCall::write, dosError::diskFull, "PRIVATE.CHT", "Error writing PRIVATE.CHT, message not sent"},
      {FileCall::read, dosError::readFault, "", "Error reading NOTIFY.CHT, message not sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    test::AnnAndBob p;
    const Records before = recordsOf(p.room, p.bob);
    FaultyFiles faulty(p.ann.files);
    p.ann.door.os.files = &faulty;
    faulty.failFromNth(c.kind, 1, c.error, c.path);
    ASSERT_FALSE(sendFrom(p.ann, "2\r" + text + "\r"));
    EXPECT_GE(faulty.calls(c.kind), 5);
    EXPECT_NE(p.ann.line.sent.find(c.told), std::string::npos);
    EXPECT_EQ(p.ann.line.sent.find("not responding"), std::string::npos);
    EXPECT_EQ(p.ann.line.sent.find("Private one-liner sent"), std::string::npos);
    EXPECT_EQ(recordsOf(p.room, p.bob), before);

    p.ann.door.os.files = &p.ann.files;
    const size_t mark = p.ann.line.sent.size();
    ASSERT_FALSE(sendFrom(p.ann, "2\r" + text + "\r"));
    EXPECT_NE(p.ann.line.sent.find("Private one-liner sent to Bob Brown", mark), std::string::npos);
    EXPECT_EQ(recordsOf(p.room, p.bob).oneLiner, padText(text, 60));
  }
}

}  // namespace
}  // namespace gabbler
