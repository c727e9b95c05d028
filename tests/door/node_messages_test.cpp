// Node messages to other lines: the exact bytes of NODEn.RA and TOLINEn, the status texts,
// a message never overwritten, and several processes sending to one line at once.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>

#include "door/session/node_messages.hpp"
#include "door/session/text_file.hpp"
#include "tests/support/door_fixture.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

// The question quoted for a RemoteAccess line; the SuperBBS tests expect the same sentence without
// the quotes.
const std::string invitation = "\"Please come and join me for a Chat in Gabbler\"\r\n";
// Carries the name and line number that describeSender sets, so the two must change together. The
// race below has its own sender names and builds this part itself.
const std::string raHead = "\r\n\r\n\x0b]497 John Smith \x0b]496 3:\r\n";
const std::string raTail = "\r\n\x0b]258\x01\r\n";

// John Smith on line 3 of a BBS whose node files lie in the fixture's directory.
void describeSender(Door& door, const std::string& dir, int bbsType) {
  // Type 1 makes the deliveries below write NODEn.RA, type 4 TOLINEn.
  door.config.bbsType = int16_t(bbsType);
  door.config.semaphoreDir = dir;
  door.session.firstName = "John";
  door.session.lastName = "Smith";
  door.session.lineNumber = 3;
  door.session.lineText = "3";
}

struct NodeMessages : testing::Test {
  test::DoorFixture f;
  // Call this before deliver: it sets the node file directory as well as the type. A test that
  // wants another directory changes it afterwards.
  void bbs(int type) { describeSender(f.door, f.dir.path(), type); }
  Delivery deliver(int line, NodeAction a, const std::string& m = "") {
    return deliverNodeMessage(f.door, line, a, m);
  }
};

TEST_F(NodeMessages, RemoteAccessAsk) {
  bbs(1);
  EXPECT_EQ(deliver(5, NodeAction::ask), Delivery::sent);
  EXPECT_EQ(f.dir.read("NODE5.RA"), raHead + invitation + raTail);
}

TEST_F(NodeMessages, RemoteAccessAskFromAChatWithASubject) {
  bbs(1);
  f.door.session.inChat = true;
  f.door.chat.subject = "Weather";
  EXPECT_EQ(deliver(5, NodeAction::ask), Delivery::sent);
  // The subject gets its own quoted line between the invitation and the closing sequence.
  EXPECT_EQ(f.dir.read("NODE5.RA"),
            raHead + invitation + "\"The Chat I am in is labeled: Weather\"\r\n" + raTail);
}

TEST_F(NodeMessages, RemoteAccessSendKeepsNoControlCharacter) {
  bbs(1);
  EXPECT_EQ(deliver(12, NodeAction::send, "hi\r\n\x0b]258\x01there"), Delivery::sent);
  // Control bytes become one space apiece: CR, LF and 0x0B give the three after "hi", 0x01 the one
  // before "there". The printable "]258" stays, but without its 0x0B it no longer matches the
  // sequence in raTail.
  EXPECT_EQ(f.dir.read("NODE12.RA"), raHead + "\"hi   ]258 there\"\r\n" + raTail);
}

TEST_F(NodeMessages, RemoteAccessForce) {
  bbs(1);
  f.door.config.forceShellCommand = "gabbler /#A";
  EXPECT_EQ(deliver(2, NodeAction::force), Delivery::sent);
  // A forced entry has neither head nor tail: the file is 0x18, the configured command and a
  // closing bar.
  EXPECT_EQ(f.dir.read("NODE2.RA"), "\x18gabbler /#A|");
}

TEST_F(NodeMessages, SuperBbsSendAndAsk) {
  bbs(4);
  EXPECT_EQ(deliver(2, NodeAction::send, "Hello there"), Delivery::sent);
  EXPECT_EQ(f.dir.read("TOLINE2"), "/MESSAGE,John Smith,3/\r\nHello there\r\n/END/\r\n");
  // Another line than before, since TOLINE2 still holds the first message and would give
  // Delivery::waiting.
  EXPECT_EQ(deliver(4, NodeAction::ask), Delivery::sent);
  EXPECT_EQ(f.dir.read("TOLINE4"),
            "/MESSAGE,John Smith,3/\r\nPlease come and join me for a Chat in Gabbler\r\n/END/\r\n");
}

// A typed control word would end or reshape the receiver's session.
TEST_F(NodeMessages, SuperBbsTypedControlWordsAreDefused) {
  bbs(4);
  // The sender's name goes into the header line, so it needs the same treatment as the text.
  f.door.session.lastName = "Smith/down";
  EXPECT_EQ(deliver(2, NodeAction::send, "go /DOWN now /end/ or /Message,Evil,1/"), Delivery::sent);
  const std::string bytes = f.dir.read("TOLINE2");
  // Just the slash that opens a control word turns into a backslash, in any letter case; the
  // closing slashes of "\end/" and "1/" stay. The real /MESSAGE and /END/ around the text are
  // untouched.
  EXPECT_EQ(bytes,
            "/MESSAGE,John Smith\\down,3/\r\ngo \\DOWN now \\end/ or \\Message,Evil,1/\r\n/END/\r\n");
  // As the receiving door reads it: the sender, the text, nothing that ends the session.
  Door receiver;
  receiver.config.bbsType = 4;
  std::vector<std::string> shown;
  bool ends = false;
  // The header line is shown as "Message from", and /END/ as an empty line. One line that sets
  // down is enough to fail the test.
  for (const std::string& line : platform::splitLines(bytes)) {
    bool down = false;
    shown.push_back(viewerLine(receiver, line, down));
    ends = ends || down;
  }
  EXPECT_FALSE(ends);
  EXPECT_EQ(shown, (std::vector<std::string>{"Message from John Smith\\down on line 3",
                                             "go \\DOWN now \\end/ or \\Message,Evil,1/", ""}));
}

TEST_F(NodeMessages, WaitingMessageIsNeverOverwritten) {
  bbs(1);
  f.dir.write("node5.ra", "unread");  // left by the BBS in lower case
  EXPECT_EQ(deliver(5, NodeAction::ask), Delivery::waiting);
  EXPECT_EQ(f.dir.read("node5.ra"), "unread");
  // On a file system that tells case apart, a check for the upper-case name alone would miss the
  // waiting file and put a second one beside it.
  EXPECT_FALSE(f.dir.exists("NODE5.RA"));

  EXPECT_EQ(deliver(6, NodeAction::ask), Delivery::sent);
  const std::string first = f.dir.read("NODE6.RA");
  EXPECT_EQ(deliver(6, NodeAction::send, "second"), Delivery::waiting);
  EXPECT_EQ(f.dir.read("NODE6.RA"), first);
}

TEST_F(NodeMessages, MissingDirectoryFails) {
  bbs(4);
  // Must follow bbs(), which points the directory at the fixture's own.
  f.door.config.semaphoreDir = f.dir / "NOWHERE/";
  EXPECT_EQ(deliver(2, NodeAction::ask), Delivery::failed);
}

struct StatusCase {
  const char* name;
  Delivery delivery;
  NodeAction action;
  // Becomes forceShellCommand; in the forced cases the chat letter in the status is taken from it.
  std::string command;
  std::string status;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// The character after a "/#" or "/%" switch names the chat, and the last switch wins: "/#A /%C"
// gives Chat C. A "/#" with nothing behind it, or a command with neither switch, gives the text
// without a chat.
const StatusCase statusCases[] = {
    {"Sent", Delivery::sent, NodeAction::ask, "", "Message sent on-line to Ann, press [ENTER]"},
    {"Waiting", Delivery::waiting, NodeAction::send, "", "User has a message waiting, try again later."},
    {"Failed", Delivery::failed, NodeAction::force, "", "Unable to contact user, try again later please."},
    {"Forced", Delivery::sent, NodeAction::force, "gabbler /N2", "Ann forced to enter Gabbler"},
    {"ForcedIntoChatA", Delivery::sent, NodeAction::force, "gabbler /#A", "Ann forced to enter Gabbler in Chat A"},
    {"LaterSwitchCounts", Delivery::sent, NodeAction::force, "gb /#A /%C",
     "Ann forced to enter Gabbler in Chat C"},
    {"SwitchAtTheEnd", Delivery::sent, NodeAction::force, "gabbler /#", "Ann forced to enter Gabbler"},
};

class DeliveryStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DeliveryStatus, Text) {
  const StatusCase& c = GetParam();
  Door door;
  door.config.forceShellCommand = c.command;
  EXPECT_EQ(deliveryStatus(door, c.delivery, c.action, "Ann"), c.status);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Texts, DeliveryStatus, testing::ValuesIn(statusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Several lines send to line 7 at the same moment: one message arrives whole, the others
// are told the user has a message waiting.
TEST(NodeMessageRace, OneWinnerAndAnIntactFile) {
  test::TempDir dir;
  constexpr int senders = 8;
  const std::vector<int> codes = test::runTogether(senders, [&](int i) {
    platform::PosixFiles files;
    Door door;
    door.os.files = &files;
    describeSender(door, dir.path(), 1);
    // After describeSender, which would set the name back to John.
    door.session.firstName = "Sender" + std::to_string(i);
    // Sixty copies of one letter per sender, 'a' for 0 up to 'h' for 7, so bytes mixed from two
    // senders would show in the file.
    const Delivery d = deliverNodeMessage(door, 7, NodeAction::send, std::string(60, char('a' + i)));
    // The outcome travels back as a number: 0 sent, 1 waiting, 2 failed.
    return d == Delivery::sent ? 0 : d == Delivery::waiting ? 1 : 2;
  });
  int winner = -1, waiting = 0;
  for (int i = 0; i < senders; ++i) {
    if (codes[size_t(i)] == 0) {
      EXPECT_EQ(winner, -1) << "two senders won";
      winner = i;
    } else {
      // Also catches a 2: losing the race must be reported as a waiting message, not as a failure.
      EXPECT_EQ(codes[size_t(i)], 1) << "sender " << i;
      ++waiting;
    }
  }
  // Stops here without a winner, as the expected bytes below are built from its number.
  ASSERT_NE(winner, -1);
  EXPECT_EQ(waiting, senders - 1);
  // If sender 3 won, the file holds "Sender3 Smith" and sixty times 'd', with nothing from the
  // others before, between or after.
  EXPECT_EQ(dir.read("NODE7.RA"), "\r\n\r\n\x0b]497 Sender" + std::to_string(winner) + " Smith \x0b]496 3:\r\n\"" +
                                      std::string(60, char('a' + winner)) + "\"\r\n" + raTail);
}

}  // namespace
}  // namespace gabbler
