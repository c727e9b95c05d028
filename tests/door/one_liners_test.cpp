// Private one-liners between door instances on one exchange directory: the refusals, the
// way a line travels (PRIVATE.CHT, event 4, the receipt), a busy recipient's five attempts,
// a recipient who has gone, and what the receiving caller sees.
#include <gtest/gtest.h>

#include <functional>

#include "common/bytes.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/liveness.hpp"
#include "door/exchange/one_liner_send.hpp"
#include "door/exchange/one_liners.hpp"
#include "door/screen/menu_bar.hpp"
#include "door/screen/window_rebuild.hpp"
#include "door/screen/windows.hpp"
#include "tests/support/chat_room.hpp"

namespace gabbler {
namespace {

using test::AnnAndBob;
using test::ChatMember;

const std::string bullet = "\xFE ";

// Ann (line 1) and Bob (line 2) in chat A; Ann has typed a line.
struct Pair : AnnAndBob {
  Pair() {
    ann.type("hi all\r");
    room.deliver();
  }
  std::string file(const std::string& name) const { return room.dir.read(name); }
  std::string notifyOf(const ChatMember& m) const {
    return file("NOTIFY.CHT").substr(size_t(m.door.exchange.ownChannel - 1) * 2, 2);
  }
  void setNotify(const ChatMember& m, const std::string& bytes) {
    std::string all = file("NOTIFY.CHT");
    all.replace(size_t(m.door.exchange.ownChannel - 1) * 2, 2, bytes);
    room.dir.write("NOTIFY.CHT", all);
  }
  std::string oneLinerOf(const ChatMember& m) const {
    return file("PRIVATE.CHT").substr(size_t(m.door.exchange.ownChannel - 1) * 60, 60);
  }
  void setOneLiner(const ChatMember& m, const std::string& text) {
    std::string all = file("PRIVATE.CHT");
    all.replace(size_t(m.door.exchange.ownChannel - 1) * 60, 60, padText(text, 60));
    room.dir.write("PRIVATE.CHT", all);
  }
  std::string annChannel() const { return std::string(1, char(ann.door.exchange.ownChannel)); }
};

// ESC M O as the menu runs it, with the caller's answers on the line.
void sendFrom(ChatMember& m, const std::string& answers) {
  m.line.input = answers;
  m.door.session.menuLevel = 1;
  showMenuBar(m.door);
  preparePrompt(m.door);
  sendOneLiner(m.door);
  removeMenuBar(m.door);
}

// The status message on the own window's title line.
std::string statusOf(ChatMember& m) { return m.view().rowText(m.door.windows.ownFirstRow - 1); }
bool saidTo(const ChatMember& m, const std::string& text) {
  return m.line.sent.find(text) != std::string::npos;
}
bool consoleHas(const ChatMember& m, const std::string& line) {
  for (const std::string& l : m.console.lines)
    if (l == line) return true;
  return false;
}

TEST(SendOneLiner, RefusalsTouchNoFile) {
  struct Case {
    const char* label;
    std::function<void(Pair&)> setUp;
    std::string answers;
    std::string status;
    bool messageAsked;
  } cases[] = {
      {"level", [](Pair& p) { p.ann.door.config.levelPrivateOneLiner = 101; }, "2\rHi\r",
       "Your securitylevel is too low", false},
      {"own line", [](Pair&) {}, "1\rHi\r", "BBSLine not in this chat, try again", false},
      {"no such line", [](Pair&) {}, "7\rHi\r", "BBSLine not in this chat, try again", false},
      {"empty answer", [](Pair&) {}, "\rHi\r", "BBSLine not in this chat, try again", false},
      {"letters are not typed", [](Pair&) {}, "x2\rHi\r", "Private one-liner sent to Bob Brown", true},
      {"gone quiet", [](Pair& p) { p.ann.door.chat.members[0].notResponding = true; }, "2\rHi\r",
       "That user has just left", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Pair p;
    c.setUp(p);
    const std::string privateBefore = p.file("PRIVATE.CHT");
    const std::string notifyBefore = p.file("NOTIFY.CHT");
    sendFrom(p.ann, c.answers);
    EXPECT_NE(statusOf(p.ann).find(c.status), std::string::npos) << statusOf(p.ann);
    EXPECT_EQ(saidTo(p.ann, "Message: "), c.messageAsked);
    if (!c.messageAsked) {
      EXPECT_EQ(p.file("PRIVATE.CHT"), privateBefore);
      EXPECT_EQ(p.file("NOTIFY.CHT"), notifyBefore);
    }
  }
}

TEST(SendOneLiner, AnAsciiCallerOrALonelyOneIsRefused) {
  AnnAndBob ascii(test::terminal::ascii, test::terminal::ansi);
  sendFrom(ascii.ann, "2\rHi\r");
  EXPECT_TRUE(saidTo(ascii.ann, "<Not possible in Ascii-mode, please try Ansi or Avatar>"));
  EXPECT_FALSE(saidTo(ascii.ann, "Send to (BBSLine)"));

  test::ChatRoom room;
  ChatMember& alone = room.join("Ann", "Archer", 1, test::terminal::ansi);
  sendFrom(alone, "2\rHi\r");
  EXPECT_NE(statusOf(alone).find("No other chatters present to send it to"), std::string::npos);
}

TEST(OneLiner, TravelsToTheRecipientWhoConfirmsIt) {
  Pair p;
  sendFrom(p.ann, "2\rHello Bob!\r");
  EXPECT_TRUE(saidTo(p.ann, "Send private oneliner to other chatter in this! chat"));
  EXPECT_NE(statusOf(p.ann).find("Private one-liner sent to Bob Brown"), std::string::npos);
  EXPECT_TRUE(consoleHas(p.ann, bullet + "Private one-liner sent to Bob Brown"));
  EXPECT_TRUE(consoleHas(p.ann, bullet + "One-liner: Hello Bob!"));
  EXPECT_EQ(p.oneLinerOf(p.bob), padText("Hello Bob!", 60));
  EXPECT_EQ(p.notifyOf(p.bob), "\x04" + p.annChannel());
  EXPECT_EQ(p.ann.door.oneLiner.pendingReceipt, p.bob.door.exchange.ownChannel);

  // Bob's door takes it: Ann's window (his first) shows it across its first row, her last
  // text below it.
  p.room.settle();
  const caller::ScreenModel& bobSees = p.bob.view();
  EXPECT_EQ(bobSees.rowText(2).substr(0, 79), padText("Hello Bob!", 79));
  EXPECT_EQ(bobSees.rowTrimmed(3), "hi all");
  EXPECT_EQ(bobSees.cell(2, 1).bg, 1);  // blue
  EXPECT_NE(statusOf(p.bob).find("Received private message from Ann Archer"), std::string::npos);
  EXPECT_TRUE(consoleHas(p.bob, bullet + "Received private message from Ann Archer"));
  EXPECT_TRUE(consoleHas(p.bob, bullet + "Message: Hello Bob!"));
  EXPECT_EQ(p.notifyOf(p.bob), std::string(1, '\0') + p.annChannel());
  // She had ended her line: her next text starts on the row below the kept one.
  EXPECT_EQ(p.bob.window(1).windowRow, 4);
  EXPECT_EQ(p.bob.window(1).windowColumn, 1);

  // Ann's next text polls see the empty record.
  for (int i = 0; i < 500 && p.ann.door.oneLiner.pendingReceipt != 0; ++i)
    test::ChatRoom::pollOnce(p.ann);
  EXPECT_EQ(p.ann.door.oneLiner.pendingReceipt, 0);
  EXPECT_NE(statusOf(p.ann).find("Bob Brown received his message"), std::string::npos);
}

TEST(OneLiner, ABusyRecipientGetsFiveAttemptsThenIsGivenUp) {
  Pair p;
  p.setNotify(p.bob, "\x07\x09");  // an earlier event still waits there
  const std::string privateBefore = p.file("PRIVATE.CHT");
  const int32_t start = p.room.clock.ticks();
  sendFrom(p.ann, "2\rAre you there?\r");
  EXPECT_FALSE(saidTo(p.ann, "Bob Brown is not responding [#2]"));
  for (int attempt : {3, 4, 5})
    EXPECT_TRUE(saidTo(p.ann, "Bob Brown is not responding [#" + std::to_string(attempt) + "]")) << attempt;
  EXPECT_FALSE(saidTo(p.ann, "[#6]"));
  EXPECT_NE(statusOf(p.ann).find("Brown is not responding, message not sent"), std::string::npos);
  EXPECT_TRUE(p.ann.window(1).notResponding);
  EXPECT_EQ(p.ann.door.oneLiner.pendingReceipt, 0);
  EXPECT_EQ(p.file("PRIVATE.CHT"), privateBefore);
  EXPECT_EQ(p.notifyOf(p.bob), "\x07\x09");
  EXPECT_GE(p.room.clock.ticks() - start, 4 * 36) << "about two seconds between attempts";
}

// The recipient in the middle of a prompt or the ESC menu: the sender's window still ends
// up holding his last text once, on the screen and for the next rebuild of the windows.
TEST(OneLiner, ARecipientInAPromptOrTheMenuKeepsTheSendersTextOnce) {
  for (const bool menuBar : {false, true}) {
    SCOPED_TRACE(menuBar ? "menu bar" : "prompt");
    Pair p;
    p.ann.type("one\rtwo\rthree\r");
    p.room.deliver();
    ASSERT_EQ(p.bob.view().rowTrimmed(5), "three");
    if (menuBar) {
      p.bob.door.session.menuLevel = 1;
      showMenuBar(p.bob.door);
    } else {
      p.bob.door.input.lineInputActive = true;
    }
    p.setOneLiner(p.bob, "Psst");
    p.setNotify(p.bob, "\x04" + p.annChannel());
    p.room.clock.advanceTicks(30);
    pollEvents(p.bob.door);
    const caller::ScreenModel& bobSees = p.bob.view();
    EXPECT_EQ(bobSees.rowTrimmed(2), "Psst");
    EXPECT_EQ(bobSees.rowTrimmed(3), "three");
    EXPECT_EQ(bobSees.rowTrimmed(4), "_");  // where her next text goes
    for (int row = 5; row <= 12; ++row) EXPECT_EQ(bobSees.rowTrimmed(row), "") << row;
    for (int row = 2; row <= 12; ++row)
      EXPECT_EQ(rowText(p.bob.door, row), row == 3 ? "three" : "") << row;
    // Ann goes on typing; Bob's windows are rebuilt (someone came): her text once.
    p.bob.door.input.lineInputActive = false;
    if (menuBar) removeMenuBar(p.bob.door);
    p.ann.type("four");
    p.room.deliver();
    rebuildWindows(p.bob.door);
    const caller::ScreenModel& after = p.bob.view();
    EXPECT_EQ(after.rowTrimmed(2), "three");
    EXPECT_EQ(after.rowTrimmed(3), "four_");
    for (int row = 4; row <= 12; ++row) EXPECT_EQ(after.rowTrimmed(row), "") << row;
  }
}

// From the Sysop into the own window while the caller is in a prompt: the prompt stays on
// the screen, and only his last row is still the window's text.
TEST(OneLiner, FromTheSysopDuringAPromptTheOwnWindowKeepsOnlyItsLastRow) {
  Pair p;
  p.bob.type("first\rsecond\r");
  p.bob.door.input.lineInputActive = true;
  p.setOneLiner(p.bob, "System going down");
  p.setNotify(p.bob, std::string("\x04\0", 2));
  p.room.clock.advanceTicks(30);
  pollEvents(p.bob.door);
  const int first = p.bob.door.windows.ownFirstRow;
  for (int row = first; row <= 24; ++row)
    EXPECT_EQ(rowText(p.bob.door, row), row == first + 1 ? "second" : "") << row;
}

// Bob's door was killed with an event in his record: after the first pause he counts as
// gone instead of five attempts.
TEST(OneLiner, ARecipientWhoseDoorIsGoneIsGivenUpAfterTheFirstPause) {
  Pair p;
  p.setNotify(p.bob, "\x07\x09");
  dropLiveness(p.bob.door);
  sendFrom(p.ann, "2\rAnyone?\r");
  EXPECT_NE(statusOf(p.ann).find("Chatter is no longer present"), std::string::npos);
  EXPECT_TRUE(p.ann.window(1).notResponding);
  EXPECT_FALSE(saidTo(p.ann, "[#2]"));
  EXPECT_EQ(p.notifyOf(p.bob), "\x07\x09");
}

// While Ann waits for Bob's full record, her own is emptied: Bob (or anyone) waiting to tell
// her something is not held up for as long.
TEST(OneLiner, TheSendersOwnRecordIsEmptiedWhileSheWaits) {
  Pair p;
  p.setNotify(p.bob, "\x07\x09");
  // Bob's page lands in Ann's record once she waits between two attempts.
  bool paged = false;
  p.ann.idle.hook = [&] {
    if (paged || !p.ann.line.input.empty()) return;
    paged = true;
    p.setNotify(p.ann, "\x07" + std::string(1, char(p.bob.door.exchange.ownChannel)));
  };
  sendFrom(p.ann, "2\rAre you there?\r");
  ASSERT_TRUE(paged);
  EXPECT_NE(statusOf(p.ann).find("Brown is not responding, message not sent"), std::string::npos);
  EXPECT_EQ(uint8_t(p.notifyOf(p.ann)[0]), 0);
  EXPECT_TRUE(consoleHas(p.ann, bullet + "Bob Brown is paging the Sysop") ||
              saidTo(p.ann, "Bob Brown is paging the Sysop"));
}

TEST(OneLiner, ARecipientWhoHasLeftIsNamedSo) {
  Pair p;
  p.setNotify(p.bob, std::string("\xFF\0", 2));
  sendFrom(p.ann, "2\rStill there?\r");
  EXPECT_NE(statusOf(p.ann).find("Chatter is no longer present"), std::string::npos);
  EXPECT_TRUE(p.ann.window(1).notResponding);
  EXPECT_FALSE(saidTo(p.ann, "is not responding"));
}

TEST(OneLiner, TheSenderHearsWhenTheRecipientLeftBeforeReadingIt) {
  Pair p;
  sendFrom(p.ann, "2\rWait!\r");
  departChat(p.bob.door);
  for (int i = 0; i < 500 && p.ann.door.oneLiner.pendingReceipt != 0; ++i)
    test::ChatRoom::pollOnce(p.ann);
  EXPECT_EQ(p.ann.door.oneLiner.pendingReceipt, 0);
  EXPECT_NE(statusOf(p.ann).find("Brown left before receiving your message"), std::string::npos);
  EXPECT_TRUE(p.ann.window(1).notResponding);
}

TEST(OneLiner, FromTheSysopOrAnUnknownChannelItGoesIntoTheOwnWindow) {
  for (const char sender : {'\0', '\x09'}) {
    Pair p;
    p.setOneLiner(p.bob, "System going down");
    p.setNotify(p.bob, std::string{'\x04', sender});
    p.room.settle();
    const int first = p.bob.door.windows.ownFirstRow;
    EXPECT_EQ(p.bob.view().rowText(first).substr(0, 79), padText("System going down", 79));
    EXPECT_NE(statusOf(p.bob).find(std::string("Received private message from ") +
                                   (sender == 0 ? "the Sysop" : "Unknown")),
              std::string::npos);
  }
}

TEST(OneLiner, ControlCharactersFromTheFileNeverReachTheTerminal) {
  Pair p;
  p.setOneLiner(p.bob, "\x1b[2Jboom\x07");
  p.setNotify(p.bob, "\x04" + p.annChannel());
  p.room.settle();
  EXPECT_EQ(p.bob.view().rowTrimmed(2), "?[2Jboom?");
  EXPECT_EQ(p.bob.view().bells(), 0);
}

TEST(OneLiner, OutsideTheChatScreenAsPlainLines) {
  Pair p;
  p.bob.door.windows.chatScreenUp = false;  // the users list over the chat
  p.setOneLiner(p.bob, "Look at this");
  p.setNotify(p.bob, "\x04" + p.annChannel());
  const size_t from = p.bob.line.sent.size();
  p.room.clock.advanceTicks(30);
  pollEvents(p.bob.door);
  const std::string sent = p.bob.line.sent.substr(from);
  EXPECT_NE(sent.find("Received private message from Ann Archer\r\n"), std::string::npos);
  EXPECT_NE(sent.find("Look at this\r\n"), std::string::npos);
  EXPECT_EQ(p.notifyOf(p.bob), std::string(1, '\0') + p.annChannel());
}

}  // namespace
}  // namespace gabbler
