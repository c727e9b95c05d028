// The typing loop: the others' text read between the waits, the own keys into the window.
#include <gtest/gtest.h>

#include "door/chat/chat_entry.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/windows.hpp"
#include "door/session/session.hpp"
#include "tests/scripted_session.hpp"

namespace gabbler {
namespace {

using test::chatHeader;
using test::memberSlot;

// The caller (line 3, channel 2) in chat A with Ann (line 7, channel 1), whose door is
// played by the test; two windows of 12 lines, Ann's text on rows 2 to 12.
struct Typing : test::ScriptedSession {
  Typing() {
    seatMember(1, 7);
    putChat(1, chatHeader(1, 0, 0, "20:00:00", "Weather"), {memberSlot("Ann", "", 1, 24, 7)});
    door.exchange.currentChat = 1;
    EXPECT_EQ(enterChat(door), EnterResult::entered);
    resetOwnText(door);
    layoutWindows(door);
    door.session.inChat = true;
    redrawScreen(door);
    door.input.lastTimeCheck = clock.ticks();
    hangUpWhenDone = false;
  }
  // Ann's writer appends her text and raises its length, as her door does.
  void annWrites(const std::string& text) {
    std::string all = bytes("CHATSTXT.CHT");
    all[1] = char(text.size());
    all.replace(2, text.size(), text);
    dir.write("CHATSTXT.CHT", all);
  }
};

// A change that comes while the door waits ends that wait (the directory watch); the door
// must then read it before it waits again, or it sleeps through it for a whole tick.
TEST(TypingLoop, TextWrittenDuringAWaitIsDrawnBeforeTheNextWait) {
  Typing f;
  std::string annText;
  int waits = 0, late = 0, drawn = 0;
  f.everyIdle = [&] {
    f.feed();
    ++waits;
    if (!annText.empty()) {
      if (f.screen.rowText(2).substr(0, annText.size()) == annText)
        ++drawn;
      else if (drawn > 0)  // Ann has become an active typist, read at every pass
        ++late;
    }
    if (waits < 60) {
      annText += char('a' + waits % 26);
      f.annWrites(annText);
    } else if (waits == 60) {
      f.recording.input = "\x1b";
    }
  };
  f.then("", "");
  EXPECT_EQ(f.run([&] { typingLoop(f.door); }), -1);
  EXPECT_GT(drawn, 40);
  EXPECT_EQ(late, 0) << f.screen.dump();
}

}  // namespace
}  // namespace gabbler
