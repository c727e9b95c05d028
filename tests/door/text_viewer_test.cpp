// The file viewer: node messages as the receiving caller reads them (then deleted), the
// help file, the header, paging, the BBS's codes, "/DOWN", and files that are damaged or
// cannot be deleted.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "door/chat/chat_entry.hpp"
#include "door/screen/input.hpp"
#include "door/session/log.hpp"
#include "door/session/node_messages.hpp"
#include "door/session/text_file.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::ScriptedSession;

const std::string finished = "Press [ENTER] when finished" + std::string(39, ' ') + "[ESC] to Exit";
const std::string more = "Press [ENTER] to continue  " + std::string(39, ' ') + "[ESC] to Exit";
const std::string header = "Gabbler V2.51" + std::string(79 - 13 - 11, ' ') + "   Test BBS";

// Files whose deletion always fails, as in a read-only directory.
class UndeletableFiles : public test::ScriptedFiles {
 public:
  int remove(const std::string&) override { return platform::dosError::accessDenied; }
};

// John Smith (line 3) at the chat menu of a Remote Access or SuperBBS installation whose
// node files lie in the program directory.
struct Viewer : ScriptedSession {
  explicit Viewer(int bbsType = 1) {
    door.config.bbsType = int16_t(bbsType);
    door.config.semaphoreDir = dir.path();
    door.input.lastTimeCheck = clock.ticks();
  }
  // A node message for this line, waiting as the time check found it.
  void nodeMessage(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    file = dir / name;
    door.session.waitingMessageFile = file;
    door.session.messageWaiting = true;
  }
  int view() { return run([&] { showTextFile(door, file); }); }
  std::string file;  // the file the viewer is to show
  std::string row(int r) { return screen.rowTrimmed(r); }
};

TEST(TextViewer, RemoteAccessInvitationAsTheReceiverSeesIt) {
  Viewer v;
  // Written by Bob Jones's door on line 5.
  Door sender;
  sender.session.firstName = "Bob";
  sender.session.lastName = "Jones";
  sender.session.lineNumber = 5;
  v.nodeMessage("NODE3.RA", remoteAccessMessage(sender, NodeAction::ask, ""));
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.screen.rowText(1).substr(0, 79), header);
  EXPECT_EQ(v.row(2), "");
  EXPECT_EQ(v.row(3), "");
  EXPECT_EQ(v.row(4), "There is a message for you from Bob Jones on node 5:");
  EXPECT_EQ(v.row(5), "\"Please come and join me for a Chat in Gabbler\"");
  EXPECT_EQ(v.row(6), "");
  EXPECT_EQ(v.row(7), "");
  EXPECT_EQ(v.row(8), finished);
  EXPECT_FALSE(v.dir.exists("NODE3.RA"));
  EXPECT_FALSE(v.door.session.messageWaiting);
  EXPECT_FALSE(v.door.session.showingMessage);
}

// A message the input poll shows is closed with ENTER or ESC: that key answers the viewer
// and is not typed into the chat as well (a blank line, or the ESC menu).
TEST(TextViewer, TheKeyClosingAMessageFromThePollIsNotTyped) {
  for (const char* close : {"\r", "\x1b"}) {
    Viewer v;
    Door sender;
    sender.session.firstName = "Bob";
    sender.session.lastName = "Jones";
    sender.session.lineNumber = 5;
    v.nodeMessage("NODE3.RA", remoteAccessMessage(sender, NodeAction::ask, ""));
    v.clock.advanceTicks(181);  // the time-check slot of the poll
    v.then(finished, close);
    std::string key = "none";
    EXPECT_EQ(v.run([&] { key = pollInput(v.door); }), -1);
    EXPECT_EQ(key, "") << int(close[0]);
    EXPECT_FALSE(v.dir.exists("NODE3.RA"));
    EXPECT_TRUE(v.finished());
  }
}

TEST(TextViewer, ThirtyLinesOnTwentyFourRowsInPagesOfTwenty) {
  Viewer v;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "Line " + std::to_string(i) + "\r\n";
  v.dir.write("chatinfo.txt", text);  // any case
  v.file = v.dir / "CHATINFO.TXT";
  v.check([&] {
    EXPECT_EQ(v.row(2), "Line 1");
    EXPECT_EQ(v.row(21), "Line 20");
    EXPECT_EQ(v.row(22), more);
    EXPECT_FALSE(v.screen.contains("Line 21"));
  });
  v.then(more, "x\r");  // other keys are ignored
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.screen.rowText(1).substr(0, 79), header);
  EXPECT_EQ(v.row(2), "Line 21");
  EXPECT_EQ(v.row(11), "Line 30");
  EXPECT_TRUE(v.dir.exists("chatinfo.txt"));  // the help file stays
}

TEST(TextViewer, EscapeEndsTheViewingAndTheMessageIsGone) {
  Viewer v;
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "Line " + std::to_string(i) + "\r\n";
  v.nodeMessage("NODE3.RA", text);
  v.then(more, "\x1b");
  EXPECT_EQ(v.view(), -1);
  EXPECT_FALSE(v.screen.contains("Line 21"));
  EXPECT_FALSE(v.dir.exists("NODE3.RA"));
}

TEST(TextViewer, MissingFileIsLogged) {
  Viewer v;
  v.file = v.dir / "CHATINFO.TXT";
  v.door.session.messageWaiting = true;
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.screen.contains("File not found"));
  EXPECT_NE(v.log().find("File not found  (" + v.dir / "CHATINFO.TXT" + ")"), std::string::npos);
  EXPECT_FALSE(v.door.session.messageWaiting);
}

TEST(TextViewer, SuperBbsMessage) {
  Viewer v(4);
  v.nodeMessage("TOLINE3", "/MESSAGE,Ann Lee,7/\r\nHello John\r\n/END/\r\n");
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.row(2), "Message from Ann Lee on line 7");
  EXPECT_EQ(v.row(3), "Hello John");
  EXPECT_EQ(v.row(4), "");
  EXPECT_FALSE(v.dir.exists("TOLINE3"));
}

TEST(TextViewer, DownEndsTheSession) {
  Viewer v(4);
  v.nodeMessage("TOLINE3", "/MESSAGE,Sysop,0/\r\n/DOWN\r\nnever shown\r\n");
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.door.session.exitRequested);
  EXPECT_TRUE(v.screen.contains("Message from Sysop on line 0"));
  EXPECT_FALSE(v.screen.contains("never shown"));
  ASSERT_FALSE(v.console.lines.empty());
  EXPECT_EQ(v.console.lines.back(), bulletPrefix + "/DOWN found in TOLINE3 file, forced exit");
  EXPECT_FALSE(v.dir.exists("TOLINE3"));
}

TEST(TextViewer, UndeletableMessageIsShownOnce) {
  Viewer v;
  UndeletableFiles files;
  v.door.os.files = &files;
  v.nodeMessage("NODE3.RA", "Hello\r\n");
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.screen.contains("Hello"));
  EXPECT_TRUE(v.dir.exists("NODE3.RA"));
  EXPECT_TRUE(v.door.session.ownNodeFileStuck);
  // Found again: not shown again.
  v.door.session.messageWaiting = true;
  const size_t before = v.mark();
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.sentSince(before), "");
  EXPECT_FALSE(v.door.session.messageWaiting);
  // The help file is still shown.
  v.dir.write("CHATINFO.TXT", "Help\r\n");
  v.file = v.dir / "CHATINFO.TXT";
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.dir.exists("CHATINFO.TXT"));
}

TEST(TextViewer, BinaryAndOverlongLinesAreShownHarmlessly) {
  Viewer v;
  std::string bytes = std::string(10000, 'w') + "\r\n";
  for (int i = 0; i < 3000; ++i) bytes += char(i * 37 % 256);  // a ^Z in there ends it
  v.nodeMessage("NODE3.RA", bytes);
  v.hangUpWhenDone = false;
  for (int page = 0; page < 40; ++page) v.then("[ESC] to Exit", "\r");
  v.idleLimit = 400000;
  v.run([&] { showTextFile(v.door, v.file); });
  EXPECT_FALSE(v.door.session.showingMessage);
  EXPECT_FALSE(v.dir.exists("NODE3.RA"));
  // No control character of the file reached the caller's terminal as such.
  EXPECT_EQ(v.recording.sent.find('\x07'), std::string::npos);
  EXPECT_EQ(v.row(2), std::string(79, 'w'));
}

// In a chat the chat screen makes way for the viewing and comes back afterwards.
TEST(TextViewer, ChatScreenIsRedrawnAfterwards) {
  Viewer v;
  v.seatMember(1, 7);
  v.putChat(1, test::chatHeader(1, 0, 0, "20:00:00", "Weather"), {test::memberSlot("Ann", "", 1, 24, 7)});
  v.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(v.door), EnterResult::entered);
  v.door.session.inChat = true;
  v.door.windows.chatScreenUp = true;
  v.door.windows.windowLines = 12;
  v.door.windows.ownFirstRow = 14;
  v.door.windows.screenText.assign(24, "");
  v.door.windows.screenText[15] = "typed before";
  v.nodeMessage("NODE3.RA", "Hello from line 7\r\n");
  v.check([&] { EXPECT_FALSE(v.door.windows.chatScreenUp); });
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_TRUE(v.door.windows.chatScreenUp);
  EXPECT_FALSE(v.screen.contains("Hello from line 7"));
  EXPECT_TRUE(v.screen.contains("BBSLINE"));
  EXPECT_TRUE(v.screen.contains("typed before"));
}

struct LineCase {
  const char* name;
  int bbsType;
  std::string force;
  std::string line;
  std::string shown;
  bool ends;
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase lineCases[] = {
    {"RaSender", 1, "", "\x0b]497 Ann Lee \x0b]496 7:", "There is a message for you from Ann Lee on node 7:", false},
    {"RaOtherCode", 1, "", "\x0b]258\x01", "", false},
    {"RaForceLine", 1, "gabbler /#A", "\x18gabbler /#A|", "Another Chatter forced you into Gabbler", false},
    {"RaEmptyForceCommandMatchesNothing", 1, "", "Hello", "Hello", false},
    {"RaControlsBlank", 1, "", "a\tb\x1b[2Jc", "a b [2Jc", false},
    {"SbbsSender", 4, "", "/MESSAGE,Ann Lee,7/", "Message from Ann Lee on line 7", false},
    {"SbbsEnd", 4, "", "bye /END/", "", false},
    {"SbbsDown", 4, "", "/DOWN", "", true},
    {"RaKeepsSbbsWords", 1, "", "/DOWN", "/DOWN", false},
};

class ViewerLine : public testing::TestWithParam<LineCase> {};

TEST_P(ViewerLine, Rewrites) {
  const LineCase& c = GetParam();
  Door door;
  door.config.bbsType = int16_t(c.bbsType);
  door.config.forceShellCommand = c.force;
  bool ends = false;
  EXPECT_EQ(viewerLine(door, c.line, ends), c.shown);
  EXPECT_EQ(ends, c.ends);
}

INSTANTIATE_TEST_SUITE_P(Lines, ViewerLine, testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });


// A node message the other line is still writing (held open without sharing, or created and
// still empty) is left for the next look instead of being shown empty and deleted; one that
// stays that way is given up after a few looks.
TEST(TextViewer, AMessageStillBeingWrittenWaitsForTheNextLook) {
  Viewer v;
  v.nodeMessage("NODE3.RA", "");
  platform::PosixFiles writer;
  platform::Handle h = platform::noHandle;
  ASSERT_EQ(writer.open(v.file, platform::Access::write, platform::Share::denyAll, platform::openExisting, h), 0);
  for (int look = 0; look < 2; ++look) {
    v.door.session.messageWaiting = true;
    const size_t before = v.mark();
    EXPECT_EQ(v.view(), -1);
    EXPECT_EQ(v.sentSince(before), "") << "look " << look;
    EXPECT_FALSE(v.door.session.messageWaiting);
    EXPECT_TRUE(v.dir.exists("NODE3.RA"));
  }
  const std::string text = "Come and chat\r\n";
  ASSERT_EQ(writer.write(h, 0, text.data(), text.size()), 0);
  writer.close(h);
  v.door.session.messageWaiting = true;
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_EQ(v.row(2), "Come and chat");
  EXPECT_FALSE(v.dir.exists("NODE3.RA"));

  // Empty for good: shown (empty) and deleted at the third look.
  v.nodeMessage("NODE3.RA", "");
  for (int look = 0; look < 2; ++look) {
    v.door.session.messageWaiting = true;
    EXPECT_EQ(v.view(), -1);
    EXPECT_TRUE(v.dir.exists("NODE3.RA"));
  }
  v.door.session.messageWaiting = true;
  v.then(finished, "\r");
  EXPECT_EQ(v.view(), -1);
  EXPECT_FALSE(v.dir.exists("NODE3.RA"));
}
}  // namespace
}  // namespace gabbler
