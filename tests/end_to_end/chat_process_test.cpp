// The chat between real door processes, each a remote caller on his own pseudo terminal,
// all on one exchange directory made by "gbsetup /R": typing seen in the others' windows
// with the same wrap and scroll, windows rebuilt when members come and go, the ESC menu's
// subject, privacy and refusals, an ASCII caller's labels, and a line dropping mid-chat.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "tests/support/door_processes.hpp"
#include "tests/support/exchange_fixture.hpp"

namespace gabbler {
namespace {

using caller::Caller;
using caller::ScreenModel;
using test::eventually;
using test::membersIn;
using test::TempDir;
namespace terminal = test::terminal;

const std::string menuPrompt = "Use [A..C] to chat, [V] View Chats, [?] Help, [ESC] Exit to BBS";
const std::string escape = "\x1b";
constexpr int screenRows = 24;
constexpr int channelCount = 8;

// The text rows of a window: `count` rows from `first`, trailing blanks cut.
std::vector<std::string> rowsOf(const ScreenModel& s, int first, int count) {
  std::vector<std::string> rows;
  for (int r = first; r < first + count; ++r) rows.push_back(s.rowTrimmed(r));
  return rows;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += "[" + r + "]\n";
  return out;
}

// Words of many lengths, so that rows wrap at different places and words are carried.
std::string prose(int words, int seed) {
  static const char* pool[] = {"a", "chat", "door", "bulletin", "board", "line", "modem",
                               "caller", "sysop", "window", "keystroke", "exchange",
                               "scrolling", "wraps", "of", "the", "everybody", "remote"};
  std::string out;
  for (int i = 0; i < words; ++i) {
    if (i) out += ' ';
    out += pool[size_t(i * 7 + seed * 3 + i / 5) % (sizeof pool / sizeof *pool)];
  }
  return out;
}

// Every caller of a test; each wait reads all their lines.
class ChatProcess : public testing::Test {
 protected:
  TempDir home;
  test::Callers lines;
  std::vector<std::unique_ptr<Caller>> owned;

  void SetUp() override {
    const std::string failed =
        test::installWithSetup(home, test::lineConfiguration(home, 3, channelCount));
    ASSERT_EQ(failed, "");
  }

  Caller* dial(int line, const std::string& first, const std::string& last,
               int terminalMode = terminal::ansi) {
    auto c = test::dial(home, line, first, last, 100, terminalMode, screenRows);
    if (!c) return nullptr;
    owned.push_back(std::move(c));
    lines.push_back(owned.back().get());
    return lines.back();
  }

  // Until the caller's screen meets `done`; a failure shows the screen.
  testing::AssertionResult until(Caller& c, const std::function<bool(const ScreenModel&)>& done,
                                 const std::string& what) {
    if (test::waitAll(lines, [&] { return done(c.screen()); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waiting for " << what << ":\n" << c.screen().dump();
  }
  testing::AssertionResult shows(Caller& c, const std::string& text) {
    return until(c, [&](const ScreenModel& s) { return s.contains(text); }, "\"" + text + "\"");
  }
  testing::AssertionResult showsNo(Caller& c, const std::string& text) {
    return until(c, [&](const ScreenModel& s) { return !s.contains(text); }, "no \"" + text + "\"");
  }
  bool eventually(const std::function<bool()>& done) { return test::waitAll(lines, done); }
  // A caller types at about a hundred keys a second, a fast typist's burst.
  void type(Caller& c, const std::string& keys) { test::typeAll(lines, c, keys, 10); }
  int exitOf(Caller& c) {
    // Read the others' lines too while one door ends: they may be drawing his departure.
    EXPECT_TRUE(eventually([&] { return c.waitExit(0) != caller::stillRunning; }))
        << c.screen().dump();
    return c.waitExit(0);
  }

  // The first caller of a chat, giving it its subject.
  testing::AssertionResult createChat(Caller& c, char letter, const std::string& subject) {
    if (auto r = shows(c, menuPrompt); !r) return r;
    type(c, std::string(1, letter));
    if (auto r = shows(c, "Subject for your chat : "); !r) return r;
    type(c, subject + "\r");
    const int k = letter - 'A' + 1;
    if (!eventually([&] { return test::chatRecord(home, k).substr(11, subject.size()) == subject; }))
      return testing::AssertionFailure() << "the subject never reached the record";
    return testing::AssertionSuccess();
  }

  // A caller joins a chat that has members; gives when the record holds `members`.
  testing::AssertionResult joinChat(Caller& c, char letter, int members) {
    if (auto r = shows(c, menuPrompt); !r) return r;
    type(c, std::string(1, letter));
    if (auto r = shows(c, "[J] Join"); !r) return r;
    type(c, "J");
    if (!eventually([&] { return membersIn(home, letter - 'A' + 1) == members; }))
      return testing::AssertionFailure() << "not joined:\n" << c.screen().dump();
    return testing::AssertionSuccess();
  }

  // Types `text` ending in `marker` and waits until the typist's own screen shows the
  // marker with the cursor right after it: his door has taken every key.
  testing::AssertionResult typeAndSee(Caller& c, const std::string& text, const std::string& marker) {
    type(c, text + marker);
    return until(
        c,
        [&](const ScreenModel& s) {
          const auto at = s.find(marker);
          return at && s.cursorRow() == at->row &&
                 s.cursorColumn() == at->column + int(marker.size());
        },
        "the echo of \"" + marker + "\"");
  }

  // The viewer shows the typist's own window (rows from `ownFirst`) in the window whose
  // text starts at `viewFirst`: the same rows, with the cursor mark "_" where the typist's
  // cursor stands.
  testing::AssertionResult mirrors(Caller& viewer, int viewFirst, const Caller& typist,
                                   int ownFirst, int rows) {
    const ScreenModel& own = typist.screen();
    std::vector<std::string> expected = rowsOf(own, ownFirst, rows);
    const int markRow = own.cursorRow() - ownFirst;
    const int markColumn = own.cursorColumn();
    if (markRow < 0 || markRow >= rows)
      return testing::AssertionFailure() << "the typist's cursor is outside his window:\n"
                                         << own.dump();
    std::string& marked = expected[size_t(markRow)];
    if (int(marked.size()) < markColumn) marked.resize(size_t(markColumn), ' ');
    marked[size_t(markColumn - 1)] = '_';
    if (test::waitAll(lines, [&] { return rowsOf(viewer.screen(), viewFirst, rows) == expected; }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected rows:\n" << joined(expected)
                                       << "the viewer shows:\n" << viewer.screen().dump()
                                       << "the typist shows:\n" << own.dump();
  }

  // Ann (ANSI) and Bob (Avatar unless told) in chat A, both windows on both screens.
  Caller* ann = nullptr;
  Caller* bob = nullptr;
  testing::AssertionResult twoInChat(int bobTerminal = terminal::avatar) {
    ann = dial(2, "Ann", "Lee");
    bob = dial(3, "Bob", "Jones", bobTerminal);
    if (!ann || !bob) return testing::AssertionFailure() << "a door did not start";
    if (auto r = createChat(*ann, 'A', "Weather talk"); !r) return r;
    if (auto r = joinChat(*bob, 'A', 2); !r) return r;
    // Both doors have rebuilt: each draws the other's window first, then its own title.
    auto both = [](const std::string& a, const std::string& b) {
      return [=](const ScreenModel& s) { return s.contains(a) && s.contains(b); };
    };
    if (auto r = until(*ann, both("BOB JONES", "ESC\xC4" "for\xC4MENU\xC4"), "both windows"); !r) return r;
    return until(*bob, both("ANN LEE", "BOB JONES"), "both windows");
  }

  // Carl (ANSI) joins them.
  Caller* carl = nullptr;
  testing::AssertionResult threeInChat() {
    if (auto r = twoInChat(); !r) return r;
    carl = dial(4, "Carl", "Low");
    if (!carl) return testing::AssertionFailure() << "Carl's door did not start";
    if (auto r = joinChat(*carl, 'A', 3); !r) return r;
    if (auto r = shows(*ann, "CARL LOW"); !r) return r;
    return shows(*bob, "CARL LOW");
  }
};

// Two members on 24 lines: windows of 12, titles on rows 1 and 13, text rows 2-12 and
// 14-24; scrolling by 70% moves 8 rows.
TEST_F(ChatProcess, TwoCallersSeeEachOthersTextWithTheSameWrapAndScrolling) {
  ASSERT_TRUE(twoInChat());
  EXPECT_EQ(ann->screen().find("BOB JONES")->row, 1);
  EXPECT_NE(ann->screen().rowText(1).find("BBSLINE\xC4" "3\xC4"), std::string::npos);
  EXPECT_EQ(ann->screen().find("ANN LEE")->row, 13);
  EXPECT_NE(ann->screen().rowText(13).find("ESC\xC4" "for\xC4MENU\xC4"), std::string::npos)
      << ann->screen().dump();
  EXPECT_EQ(bob->screen().find("ANN LEE")->row, 1);
  EXPECT_EQ(bob->screen().find("BOB JONES")->row, 13);

  // Short lines, then long ones that wrap, past the bottom of the window and past a shift
  // of the text record (250 bytes).
  std::string annText;
  for (int i = 1; i <= 6; ++i) annText += "line " + std::to_string(i) + "\r";
  annText += prose(50, 1) + " ";
  ASSERT_TRUE(typeAndSee(*ann, annText, "#ann1"));
  ASSERT_TRUE(mirrors(*bob, 2, *ann, 14, 11));
  EXPECT_FALSE(ann->screen().contains("line 1")) << "never scrolled:\n" << ann->screen().dump();

  ASSERT_TRUE(typeAndSee(*bob, prose(30, 3) + "\r\r" + prose(36, 4) + " ", "#bob1"));
  ASSERT_TRUE(mirrors(*ann, 2, *bob, 14, 11));
  ASSERT_TRUE(mirrors(*bob, 2, *ann, 14, 11));  // Ann's window stayed as it was

  // Backspaces, and both typing at once.
  type(*ann, "typo\b\b\b\bfixed ");
  bob->send(prose(12, 5) + " ");
  ASSERT_TRUE(typeAndSee(*ann, prose(20, 6) + " ", "#ann2"));
  ASSERT_TRUE(typeAndSee(*bob, "", "#bob2"));
  ASSERT_TRUE(mirrors(*bob, 2, *ann, 14, 11));
  ASSERT_TRUE(mirrors(*ann, 2, *bob, 14, 11));
  EXPECT_FALSE(ann->screen().contains("typo"));
  EXPECT_TRUE(ann->screen().contains("fixed"));
}

TEST_F(ChatProcess, AThirdCallerRebuildsTheWindowsKeepingTheLastRowsAndALeaverIsNamed) {
  ASSERT_TRUE(twoInChat(terminal::ansi));
  ASSERT_TRUE(typeAndSee(*ann, prose(30, 7) + " ", "#ann"));
  ASSERT_TRUE(typeAndSee(*bob, prose(20, 8) + "\r" + prose(9, 9) + " ", "#bob"));
  ASSERT_TRUE(mirrors(*ann, 2, *bob, 14, 11));
  ASSERT_TRUE(mirrors(*bob, 2, *ann, 14, 11));

  // The last two rows of a window as they stand.
  auto lastTwo = [](const ScreenModel& s, int first) {
    std::vector<std::string> rows = rowsOf(s, first, 11);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return std::vector<std::string>(rows.end() - std::min<ptrdiff_t>(2, ptrdiff_t(rows.size())), rows.end());
  };
  const std::vector<std::string> annKept = lastTwo(ann->screen(), 14);
  const std::vector<std::string> bobKept = lastTwo(bob->screen(), 14);
  ASSERT_EQ(annKept.size(), 2u);
  ASSERT_EQ(bobKept.size(), 2u);

  carl = dial(4, "Carl", "Low");
  ASSERT_TRUE(carl);
  ASSERT_TRUE(joinChat(*carl, 'A', 3));
  // Three windows of 8 rows. Ann's order is Carl, Bob, herself; Bob's is Ann, Carl, Bob.
  auto titleOn = [](int row, const std::string& name) {
    return [=](const ScreenModel& s) { return s.rowText(row).find(name) != std::string::npos; };
  };
  ASSERT_TRUE(until(*ann, titleOn(1, "CARL LOW"), "Carl's title on row 1"));
  ASSERT_TRUE(until(*bob, titleOn(9, "CARL LOW"), "Carl's title on row 9"));
  // The kept rows head the new windows, the rest of each window is empty, and the redraw
  // ends with the cursor after the own text.
  const std::vector<std::string> bobOnAnn{bobKept[0], bobKept[1] + "_", "", "", "", "", ""};
  const std::vector<std::string> annOwn{annKept[0], annKept[1], "", "", "", "", ""};
  const caller::Position annCursor{19, int(annKept[1].size()) + 1};
  const caller::Position bobCursor{19, int(bobKept[1].size()) + 1};
  EXPECT_TRUE(until(
      *ann,
      [&](const ScreenModel& s) {
        return rowsOf(s, 10, 7) == bobOnAnn && rowsOf(s, 18, 7) == annOwn && s.cursor() == annCursor;
      },
      "Bob's and Ann's kept rows, Bob's cursor mark, Ann's cursor after her text:\n" +
          joined(bobOnAnn) + joined(annOwn)));
  EXPECT_TRUE(until(
      *bob, [&](const ScreenModel& s) { return rowsOf(s, 18, 2) == bobKept && s.cursor() == bobCursor; },
      "Bob's kept rows and his cursor after them:\n" + joined(bobKept)));
  EXPECT_NE(ann->screen().rowText(9).find("BOB JONES"), std::string::npos) << ann->screen().dump();
  EXPECT_NE(ann->screen().rowText(17).find("ANN LEE"), std::string::npos);
  EXPECT_NE(bob->screen().rowText(1).find("ANN LEE"), std::string::npos) << bob->screen().dump();
  EXPECT_NE(bob->screen().rowText(17).find("BOB JONES"), std::string::npos);

  // Carl's text reaches both, in the same rows. (Carl himself read the others' records
  // from their start: his copies of their windows hold more than the two kept rows.)
  ASSERT_TRUE(typeAndSee(*carl, "hello from line four ", "#carl"));
  ASSERT_TRUE(mirrors(*ann, 2, *carl, 18, 7));
  ASSERT_TRUE(mirrors(*bob, 10, *carl, 18, 7));
  ASSERT_TRUE(typeAndSee(*ann, " welcome ", "#ann3"));
  ASSERT_TRUE(mirrors(*bob, 2, *ann, 18, 7));
  ASSERT_TRUE(until(
      *carl,
      [](const ScreenModel& s) {
        for (const std::string& row : rowsOf(s, 2, 7))
          if (row.ends_with(" welcome #ann3_")) return true;
        return false;
      },
      "Ann's text in her window on Carl's screen"));

  type(*carl, escape);
  ASSERT_TRUE(shows(*carl, "[L]eave"));
  type(*carl, "L");
  ASSERT_TRUE(shows(*carl, menuPrompt));
  EXPECT_EQ(membersIn(home, 1), 2);
  for (Caller* c : {ann, bob}) {
    ASSERT_TRUE(shows(*c, "CARL LOW has just left"));
    EXPECT_EQ(c->screen().find("CARL LOW has just left")->row, 13) << c->screen().dump();
    EXPECT_FALSE(c->screen().contains("CARL LOW\xC4"));
  }
  // Two windows again, and the chat goes on.
  ASSERT_TRUE(typeAndSee(*ann, "still here ", "#ann4"));
  ASSERT_TRUE(mirrors(*bob, 2, *ann, 14, 11));
  type(*carl, escape);
  EXPECT_EQ(exitOf(*carl), 0);
}

TEST_F(ChatProcess, TheEscMenuChangesSubjectAndPrivacyForEveryMemberAndRefusesOtherKeys) {
  ASSERT_TRUE(threeInChat());

  // A new subject: in the record, and every other member is told.
  type(*ann, escape);
  ASSERT_TRUE(shows(*ann, "[I]nfoscreen"));
  type(*ann, "A");
  ASSERT_TRUE(shows(*ann, "[T]oggle Private mode"));
  type(*ann, "N");
  ASSERT_TRUE(shows(*ann, "Subject for your chat : "));
  type(*ann, "Moon landing\r");
  ASSERT_TRUE(eventually([&] { return test::chatRecord(home, 1).substr(11, 40) == padText("Moon landing", 40); }));
  ASSERT_TRUE(shows(*bob, "Subject changed to Moon landing"));
  ASSERT_TRUE(shows(*carl, "Subject changed to Moon landing"));
  EXPECT_EQ(bob->screen().find("Subject changed to Moon landing")->row, 17);

  // Private on: the record's flag, and every member's own state, as his info screen shows.
  type(*bob, escape + "A");
  ASSERT_TRUE(shows(*bob, "[T]oggle Private mode"));
  type(*bob, "T");
  ASSERT_TRUE(shows(*bob, "Turned Private ON"));
  ASSERT_TRUE(eventually([&] { return test::chatRecord(home, 1)[0] == '\0'; }));
  ASSERT_TRUE(shows(*ann, "BOB JONES turned Private ON"));
  ASSERT_TRUE(shows(*carl, "BOB JONES turned Private ON"));
  for (Caller* c : {ann, bob, carl}) {
    type(*c, escape + "I");
    ASSERT_TRUE(shows(*c, " PRIVATE: ON     SUBJECT: Moon landing"));
    type(*c, " ");
    ASSERT_TRUE(showsNo(*c, "PRIVATE:"));
  }
  // And off again, by another member.
  type(*carl, escape + "AT");
  ASSERT_TRUE(shows(*carl, "Turned Private OFF"));
  ASSERT_TRUE(eventually([&] { return test::chatRecord(home, 1)[0] == '\x01'; }));
  ASSERT_TRUE(shows(*ann, "CARL LOW turned Private OFF"));
  ASSERT_TRUE(shows(*bob, "CARL LOW turned Private OFF"));
  type(*ann, escape + "I");
  ASSERT_TRUE(shows(*ann, " PRIVATE: OFF    SUBJECT: Moon landing"));
  type(*ann, " ");
  ASSERT_TRUE(showsNo(*ann, "PRIVATE:"));

  // A key no menu knows: the main menu closes; a submenu stays open.
  type(*ann, escape + "X");
  ASSERT_TRUE(shows(*ann, "> X < is not a valid menuchoice"));
  ASSERT_TRUE(showsNo(*ann, "[I]nfoscreen"));
  type(*ann, escape + "M");
  ASSERT_TRUE(shows(*ann, "[O]neliner"));
  type(*ann, "Z");
  ASSERT_TRUE(shows(*ann, "> Z < is not a valid menuchoice"));
  EXPECT_TRUE(ann->screen().contains("[O]neliner"));
  type(*ann, escape);
  ASSERT_TRUE(showsNo(*ann, "[O]neliner"));

  // A cursor key (ESC [ A, in one piece): refused, and nothing of it is typed.
  bob->send("\x1b[A");
  ASSERT_TRUE(shows(*bob, "Cursorkeys not allowed, use (back)space instead"));
  ASSERT_TRUE(typeAndSee(*bob, "after the key ", "#bob"));
  EXPECT_EQ(bob->screen().rowTrimmed(18), "after the key #bob") << bob->screen().dump();
  ASSERT_TRUE(mirrors(*ann, 10, *bob, 18, 7));

  for (Caller* c : {ann, bob, carl}) c->hangUp();
  for (Caller* c : {ann, bob, carl}) EXPECT_EQ(exitOf(*c), 0);
  EXPECT_EQ(membersIn(home, 1), 0);
}

TEST_F(ChatProcess, AnAsciiCallerGetsLabelLinesAndStatusMessagesInAngleBrackets) {
  ann = dial(2, "Ann", "Lee");
  Caller* dave = dial(5, "Dave", "Plain", terminal::ascii);
  ASSERT_TRUE(ann && dave);
  ASSERT_TRUE(createChat(*ann, 'A', "Plain text"));
  ASSERT_TRUE(shows(*dave, "[ENTER] Continue in Ascii-mode"));
  type(*dave, "\r");
  ASSERT_TRUE(joinChat(*dave, 'A', 2));
  ASSERT_TRUE(shows(*ann, "New chatter has ASCII, please type one at a time from now on!"));

  // A label line each time the speaker changes.
  ASSERT_TRUE(typeAndSee(*ann, "hello plain dave ", "#ann"));
  ASSERT_TRUE(shows(*dave, "hello plain dave #ann"));
  const int annRow = dave->screen().find("hello plain dave #ann")->row;
  EXPECT_EQ(dave->screen().rowTrimmed(annRow - 1), "[ANN LEE]") << dave->screen().dump();
  type(*dave, "hi ann ");
  ASSERT_TRUE(shows(*dave, "hi ann"));
  const int ownRow = dave->screen().find("hi ann")->row;
  EXPECT_EQ(dave->screen().rowTrimmed(ownRow - 1), "[YOU]") << dave->screen().dump();
  ASSERT_TRUE(shows(*ann, "hi ann _"));
  ASSERT_TRUE(typeAndSee(*ann, "second ", "#ann2"));
  ASSERT_TRUE(shows(*dave, "second #ann2"));
  const int secondRow = dave->screen().find("second #ann2")->row;
  EXPECT_EQ(dave->screen().rowTrimmed(secondRow - 1), "[ANN LEE]") << dave->screen().dump();

  // A status message stands alone between "<" and ">".
  type(*ann, escape + "AN");
  ASSERT_TRUE(shows(*ann, "Subject for your chat : "));
  type(*ann, "Letters\r");
  ASSERT_TRUE(shows(*dave, "<Subject changed to Letters>"));
  EXPECT_EQ(dave->screen().rowTrimmed(dave->screen().find("<Subject changed to Letters>")->row),
            "<Subject changed to Letters>");
  // Nothing but plain text reaches an ASCII terminal: no colour, no cursor moves.
  const std::string& sent = dave->raw();
  const size_t control = sent.find_first_of(std::string(
      "\x00\x01\x02\x03\x04\x05\x06\x07\x0b\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
      "\x1a\x1b\x1c\x1d\x1e\x1f", 27));
  EXPECT_EQ(control, std::string::npos) << "byte " << int(uint8_t(sent[control])) << " at " << control;

  dave->hangUp();
  ann->hangUp();
  EXPECT_EQ(exitOf(*dave), 0);
  EXPECT_EQ(exitOf(*ann), 0);
}

TEST_F(ChatProcess, ALineDroppingMidChatLeavesTheChatCleanly) {
  ASSERT_TRUE(threeInChat());
  // Channels 1, 2, 3 for lines 2, 3, 4.
  ASSERT_EQ(home.read("CHANNELS.CHT"), std::string("\x02\x03\x04") + std::string(channelCount - 3, '\0'));

  // Bob's line drops while he is typing.
  type(*bob, "half a sent");
  bob->hangUp();
  EXPECT_EQ(exitOf(*bob), 0);
  ASSERT_TRUE(shows(*ann, "BOB JONES has hung up"));
  ASSERT_TRUE(shows(*carl, "BOB JONES has hung up"));
  EXPECT_EQ(home.read("CHANNELS.CHT"), std::string("\x02\0\x04", 3) + std::string(channelCount - 3, '\0'));
  EXPECT_EQ(home.read("NOTIFY.CHT").substr(2, 2), std::string("\xFF\0", 2));
  ASSERT_EQ(membersIn(home, 1), 2);
  const std::string record = test::chatRecord(home, 1);
  EXPECT_EQ(record.substr(51, 44), test::memberSlot("ANN", "LEE", 1, 24, 2));
  EXPECT_EQ(record.substr(95, 44), test::memberSlot("CARL", "LOW", 3, 24, 4));
  EXPECT_EQ(record.substr(139), std::string(test::chatRecordBytes - 139, ' '));
  EXPECT_NE(home.read("GB3.LOG").find("Carrier was dropped by user"), std::string::npos);

  // The two left have two windows again and go on talking.
  ASSERT_TRUE(showsNo(*ann, "BOB JONES\xC4"));
  ASSERT_TRUE(showsNo(*carl, "BOB JONES\xC4"));
  ASSERT_TRUE(typeAndSee(*ann, "bob is gone ", "#ann"));
  ASSERT_TRUE(mirrors(*carl, 2, *ann, 14, 11));
  ann->hangUp();
  carl->hangUp();
  EXPECT_EQ(exitOf(*ann), 0);
  EXPECT_EQ(exitOf(*carl), 0);
  EXPECT_EQ(home.read("CHANNELS.CHT"), std::string(channelCount, '\0'));
  EXPECT_EQ(membersIn(home, 1), 0);
}

}  // namespace
}  // namespace gabbler
