// The split-screen windows on the screens of the callers in one chat: geometry, titles,
// text typed by one arriving in his window on the others' screens, word wrap, scrolling,
// backspace, the take-back, status messages, ASCII labels and the local view.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "common/text.hpp"
#include "door/screen/status.hpp"
#include "door/screen/windows.hpp"
#include "tests/support/chat_room.hpp"
#include "tests/support/door_fixture.hpp"

namespace gabbler {
namespace {

using test::ChatMember;
using test::ChatRoom;
namespace terminal = test::terminal;

const char sep = '\xC4';
std::string seps(int n) { return std::string(size_t(n), sep); }

// --- geometry ---

struct LayoutCase {
  int screenLines, members, scrollPercent;
  int lines, ownFirstRow, scroll;
  bool screensDiffer;  // on a 25-row local screen
};
// Its name in test listings (instead of the bytes of the case).
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.screenLines << " lines, " << c.members << " members, " << c.scrollPercent << "%"; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, HeightsRowsAndScrollStep) {
  const LayoutCase& c = GetParam();
  test::DoorFixture f;
  f.door.session.userScreenLines = int16_t(c.screenLines);
  f.door.session.localRows = 25;
  f.door.config.scrollPercent = int16_t(c.scrollPercent);
  f.door.chat.members.assign(16, MemberEntry{});
  f.door.chat.memberCount = int16_t(c.members);
  for (MemberEntry& m : f.door.chat.members) m.readPosition = 99;
  layoutWindows(f.door);
  const WindowState& w = f.door.windows;
  EXPECT_EQ(w.windowLines, c.lines);
  EXPECT_EQ(w.ownFirstRow, c.ownFirstRow);
  EXPECT_EQ(w.scrollLines, c.scroll);
  EXPECT_EQ(f.door.session.screensDiffer, c.screensDiffer);
  EXPECT_EQ(w.screenText.size(), size_t(c.screenLines));
  for (int i = 1; i <= c.members; ++i) {
    const MemberEntry& m = f.door.chat.members[size_t(i - 1)];
    EXPECT_EQ(m.windowRow, (i - 1) * c.lines + 2);
    EXPECT_EQ(m.windowColumn, 1);
    EXPECT_EQ(m.readPosition, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Layout,
    ::testing::Values(LayoutCase{24, 2, 70, 12, 14, 8, true},    // titles on rows 1 and 13
                      LayoutCase{25, 3, 70, 8, 18, 5, true},     // row 25 stays empty
                      LayoutCase{24, 8, 100, 3, 23, 1, true},    // at most L - 2, at least 1
                      LayoutCase{25, 1, 70, 25, 2, 17, false},
                      LayoutCase{24, 2, 1, 12, 14, 1, true}));

// --- two callers typing ---

struct TwoCallers : ::testing::TestWithParam<int>, test::AnnAndBob {
  TwoCallers() : AnnAndBob(GetParam(), terminal::avatar) {}
  std::string row(ChatMember& m, int r) { return m.view().rowTrimmed(r); }
  // Ann's own window (rows 14 to 24) on her screen and her window (rows 2 to 12) on Bob's
  // show the same text; Bob's has the cursor mark where she types next.
  void expectSameOnBothScreens() {
    const MemberEntry& onBob = bob.window(1);
    for (int r = 0; r < 11; ++r) {
      std::string seen = bob.view().rowText(2 + r);
      if (2 + r == onBob.windowRow) {
        EXPECT_EQ(seen[size_t(onBob.windowColumn - 1)], '_');
        seen[size_t(onBob.windowColumn - 1)] = ' ';
      }
      seen = trimRight(seen);
      EXPECT_EQ(seen, row(ann, 14 + r)) << "row " << r << "\n"
                                        << ann.view().dump() << bob.view().dump();
      EXPECT_EQ(bob.door.windows.screenText[size_t(1 + r)], ann.door.windows.screenText[size_t(13 + r)]);
    }
    EXPECT_EQ(onBob.windowRow, ann.window(2).windowRow - 12);
    EXPECT_EQ(onBob.windowColumn, ann.window(2).windowColumn);
  }
};

INSTANTIATE_TEST_SUITE_P(Windows, TwoCallers, ::testing::Values(terminal::ansi, terminal::avatar),
                         [](const auto& info) { return info.param == 1 ? "Ansi" : "Avatar"; });

TEST_P(TwoCallers, TitlesNameTheMembersAndTheOwnWindowIsAtTheBottom) {
  EXPECT_EQ(ann.view().rowText(1).substr(0, 79),
            seps(1) + "Bob Brown" + seps(50) + seps(9) + "BBSLINE" + seps(1) + "2" + seps(1));
  EXPECT_EQ(ann.view().rowText(13).substr(0, 79),
            seps(1) + "Ann Archer" + seps(49) + seps(6) + "ESC" + seps(1) + "for" + seps(1) +
                "MENU" + seps(1));
  EXPECT_EQ(bob.view().rowText(1).substr(0, 79),
            seps(1) + "Ann Archer" + seps(49) + seps(9) + "BBSLINE" + seps(1) + "1" + seps(1));
  EXPECT_EQ(ann.view().cursor(), (caller::Position{14, 1}));
  EXPECT_EQ(ann.view().cell(13, 3).bg, 2);  // the name white on green
}

TEST_P(TwoCallers, TypedTextArrivesInTheWritersWindow) {
  ann.type("Hello Bob\r");
  bob.type("Hi Ann");
  room.deliver();
  EXPECT_EQ(row(ann, 14), "Hello Bob");
  EXPECT_EQ(row(ann, 2), "Hi Ann_");
  EXPECT_EQ(row(bob, 2), "Hello Bob");
  EXPECT_EQ(row(bob, 3), "_");
  EXPECT_EQ(row(bob, 14), "Hi Ann");
  EXPECT_EQ(bob.view().cursor(), (caller::Position{14, 7}));
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, TypingPastTheLastRowKeepsTheLastThreeRowsAndGoesOnBelowThem) {
  for (int i = 1; i <= 10; ++i) ann.type("L" + std::to_string(i) + "\r");
  ann.type("L11");
  room.deliver();
  EXPECT_EQ(row(ann, 24), "L11");
  ann.type("\r");
  room.deliver();
  EXPECT_EQ(row(ann, 14), "L9");
  EXPECT_EQ(row(ann, 15), "L10");
  EXPECT_EQ(row(ann, 16), "L11");
  for (int r = 17; r <= 24; ++r) EXPECT_EQ(row(ann, r), "") << r;
  EXPECT_EQ(ann.view().cursor(), (caller::Position{17, 1}));
  EXPECT_EQ(row(bob, 2), "L9");
  EXPECT_EQ(row(bob, 4), "L11");
  EXPECT_EQ(row(bob, 5), "_");
  expectSameOnBothScreens();
  ann.type("next");
  room.deliver();
  EXPECT_EQ(row(ann, 17), "next");
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, AWordLongerThanARowIsBrokenAtColumn79) {
  ann.type(std::string(100, 'x'));
  room.deliver();
  EXPECT_EQ(row(ann, 14), std::string(78, 'x'));
  EXPECT_EQ(row(ann, 15), std::string(22, 'x'));
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, AWordReachingColumn79MovesToTheNextRow) {
  ann.type(std::string(70, 'a') + " wordwrap goes on");
  room.deliver();
  EXPECT_EQ(row(ann, 14), std::string(70, 'a'));
  EXPECT_EQ(row(ann, 15), "wordwrap goes on");
  EXPECT_EQ(ann.door.windows.screenText[13], std::string(70, 'a'));
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, BackspaceRemovesTheLastCharacterAndStopsAtTheFirstRow) {
  ann.key(8);
  EXPECT_EQ(ann.window(2).windowRow, 14);
  EXPECT_EQ(ann.window(2).windowColumn, 1);
  ann.type("abc");
  ann.key(8);
  room.deliver();
  EXPECT_EQ(row(ann, 14), "ab");
  EXPECT_EQ(row(bob, 2), "ab_");
  expectSameOnBothScreens();
  // At column 1 of a later row it goes back up and takes the character there.
  ann.type("\r");
  ann.key(8);
  room.deliver();
  EXPECT_EQ(row(ann, 14), "a");
  EXPECT_EQ(ann.window(2).windowColumn, 2);
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, ATakeBackRemovesCharactersFromTheWritersWindowOnTheOthersScreens) {
  ann.door.config.quickTypeBuffer = 6;
  ann.type("hello");
  // The macro expansion takes back three characters: byte 2 and the count to the others,
  // three backspaces in the own window. The count is written in a later batch.
  writeTypedChar(ann.door, "\x02");
  room.deliver();
  EXPECT_EQ(row(bob, 2), "hello_");
  writeTypedChar(ann.door, "\x03");
  for (int i = 0; i < 3; ++i) putChar(ann.door, ann.own(), 8);
  room.deliver();
  EXPECT_EQ(row(ann, 14), "he");
  EXPECT_EQ(row(bob, 2), "he_");
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, AFormFeedClearsTheWritersWindowEverywhere) {
  ann.type("one\rtwo\r");
  ann.key(12);
  ann.type("x");
  room.deliver();
  EXPECT_EQ(row(ann, 14), "x");
  EXPECT_EQ(row(ann, 15), "");
  EXPECT_EQ(row(bob, 2), "x_");
  expectSameOnBothScreens();
}

TEST_P(TwoCallers, AStatusMessageStandsInTheOwnTitleCutTo65) {
  const std::string longText(80, 'M');
  showStatus(ann.door, longText);
  EXPECT_EQ(ann.view().textAt(13, 2, 65), std::string(65, 'M'));
  EXPECT_EQ(ann.view().textAt(13, 67, 13), "ESC" + seps(1) + "for" + seps(1) + "MENU" + seps(1));
  EXPECT_EQ(ann.view().cell(13, 2).bg, 2);
  showStatus(ann.door, "Hi");
  EXPECT_EQ(ann.view().textAt(13, 1, 67), seps(1) + "Hi" + seps(63) + "E");
  EXPECT_EQ(ann.view().cursor(), (caller::Position{14, 1}));
  EXPECT_EQ(ann.door.windows.windowReminderTick, room.clock.ticks());
}

// --- ASCII callers ---

TEST(AsciiCaller, SeesALabelLineWhenTheSpeakerChangesAndStatusBetweenMarks) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  ChatMember& dan = room.join("Dan", "Dole", 4, terminal::ascii);
  room.settle();
  dan.line.sent.clear();
  ann.type("hi\r");
  room.deliver();
  dan.type("yo");
  ann.type("x");
  room.deliver();
  EXPECT_EQ(dan.line.sent, "\r\n[ANN ARCHER]\r\nhi\r\n\r\n[YOU]\r\nyo\r\n[ANN ARCHER]\r\nx");
  dan.line.sent.clear();
  showStatus(dan.door, "Subject changed to tea");
  EXPECT_EQ(dan.line.sent, "\r\n<Subject changed to tea>\r\n\r\n");
  // His own window locally: what he typed, no colours or marks sent.
  EXPECT_EQ(dan.door.windows.screenText[size_t(dan.door.windows.ownFirstRow - 1)], "yo");
  // A redraw puts his own rows on lines of their own below his title.
  dan.line.sent.clear();
  redrawScreen(dan.door);
  EXPECT_NE(dan.line.sent.find("MENU\xC4\r\nyo\r\n"), std::string::npos);
  // While his sysop types into his window, it is the sysop's.
  dan.door.input.sysopTyping = true;
  dan.line.sent.clear();
  dan.type("!");
  EXPECT_EQ(dan.line.sent, "\r\n[SYSOP]\r\n!");
}

TEST(AsciiCaller, AWrappedWordIsTakenBackAndWrittenOnANewLine) {
  ChatRoom room;
  ChatMember& dan = room.join("Dan", "Dole", 4, terminal::ascii);
  dan.type(std::string(74, 'a') + " bcd");
  dan.line.sent.clear();
  dan.type("e");
  // The 78 characters stand; "bcd" is blanked and starts the next line.
  EXPECT_EQ(dan.line.sent, "\b\b\b\b    \r\nbcde");
}

// --- the local view ---

class LocalView : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Windows, LocalView, ::testing::Values(terminal::ansi, terminal::avatar),
                         [](const auto& info) { return info.param == 1 ? "Ansi" : "Avatar"; });

TEST_P(LocalView, TheLocalScreenShowsWhatTheCallerSees) {
  ChatRoom room;
  room.join("Ann", "Archer", 1, terminal::ansi);
  // Bob's sysop watches him.
  room.members.push_back(std::make_unique<ChatMember>(room.clock, room.dir.path(), "Bob", "Brown",
                                                      2, GetParam(), 24));
  ChatMember& bob = *room.members.back();
  bob.door.session.localView = true;
  bob.door.exchange.currentChat = 1;
  ASSERT_EQ(enterChat(bob.door), EnterResult::entered);
  resetOwnText(bob.door);
  layoutWindows(bob.door);
  broadcastEvent(bob.door, event::arrived);
  redrawScreen(bob.door);
  room.settle();
  ChatMember& ann = room[0];
  ann.type(std::string(60, 'a') + " and a longer line that wraps\rsecond\b\b");
  bob.type("reply\r");
  room.deliver();
  showStatus(bob.door, "Status here");
  const caller::ScreenModel& screen = bob.view();
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(bob.localRow(r), screen.rowText(r).substr(0, 79)) << "row " << r;
    if (GetParam() != terminal::avatar) continue;
    for (int c = 1; c <= 79; ++c) {
      const platform::Cell local = bob.console.cell(r, c);
      if (local.ch == ' ') continue;
      EXPECT_EQ(local.attr, (screen.cell(r, c).bg << 4) | screen.cell(r, c).fg)
          << "row " << r << " column " << c;
    }
  }
  // Below the caller's 24 lines the sysop's status bar, which the caller never gets.
  EXPECT_NE(bob.localRow(25).find("Bob Brown"), std::string::npos);
  EXPECT_EQ(bob.line.sent.find("ALT-D"), std::string::npos);
}

// --- spy log ---

TEST(SpyLog, TheOwnRowsThatScrollAreClearedOrRemainGoToTheLog) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  room.join("Bob", "Brown", 2, terminal::ansi);
  room.settle();
  ann.door.session.spyMode = true;
  for (int i = 1; i <= 11; ++i) ann.type("L" + std::to_string(i) + "\r");  // scrolls once
  room[1].type("not logged by Ann\r");
  room.deliver();
  ann.type("after\r");
  ann.key(12);  // clears: L9 to L11 and "after"
  ann.type("last");
  writeWindowToSpyLog(ann.door);
  std::string expected;
  for (const char* text : {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11",
                           "after", "last"})
    expected += std::string("1] ") + text + "\r\n";
  std::string logged;
  platform::readWholeFile(ann.files, ann.door.session.spyFileName, logged);
  EXPECT_EQ(logged, expected);
}

TEST(SpyLog, RowsARebuildDropsGoToTheLog) {
  ChatRoom room;
  ChatMember& ann = room.join("Ann", "Archer", 1, terminal::ansi);
  room.join("Bob", "Brown", 2, terminal::ansi);
  room.settle();
  ann.door.session.spyMode = true;
  ann.type("a\rb\rc\rd\re");
  room.join("Cid", "Cole", 3, terminal::ansi);
  room.settle();
  std::string logged;
  platform::readWholeFile(ann.files, ann.door.session.spyFileName, logged);
  EXPECT_EQ(logged, "1] a\r\n1] b\r\n1] c\r\n");
  EXPECT_EQ(ann.view().rowTrimmed(18), "d");
  EXPECT_EQ(ann.view().rowTrimmed(19), "e");
}

}  // namespace
}  // namespace gabbler
