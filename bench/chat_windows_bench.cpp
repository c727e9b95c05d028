// The chat windows and the text flow: what one character costs in putChar (own window,
// another member's window, with the local view), and what one text poll costs over 15
// other members on real exchange files (all quiet, all due but silent, all with new text).
#include <chrono>
#include <cstdio>
#include <string>

#include "door/exchange/text_flow.hpp"
#include "door/screen/windows.hpp"
#include "tests/support/chat_room.hpp"

namespace {

using namespace gabbler;
using Clock = std::chrono::steady_clock;

// 83 characters with the closing carriage return, so 400,000 characters in measurePutChar go
// through it about 4,819 times and the mean includes the cost of line ends.
const std::string prose =
    "the quick brown fox jumps over the lazy dog and keeps on running through the field\r";

void measurePutChar(int mode, bool localView, bool ownWindow) {
  test::ChatRoom room;
  test::ChatMember& ann = room.join("Ann", "Archer", 1, mode);
  room.join("Bob", "Brown", 2, test::terminal::ansi);
  room.settle();
  ann.door.session.localView = localView;
  const int window = ownWindow ? ann.own() : 1;
  const int chars = 400000;
  auto start = Clock::now();
  for (int i = 0; i < chars; ++i) {
    putChar(ann.door, window, uint8_t(prose[size_t(i) % prose.size()]));
    // Keeps the recorded output from growing past about 1 MiB; the check and the clearing fall
    // inside the timed stretch, so their small cost is part of the mean.
    if (ann.line.sent.size() > (1 << 20)) ann.line.sent.clear();
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / chars;
  std::printf("putChar %-6s %-12s local view %-3s: %6.0f ns a character\n",
              mode == 1 ? "ANSI" : mode == 2 ? "Avatar" : "ASCII",
              ownWindow ? "own window" : "other window", localView ? "on" : "off", ns);
}

void measurePollText() {
  test::ChatRoom room(16);
  for (int i = 1; i <= 16; ++i) {
    room.join("Member", std::to_string(i), i, test::terminal::ansi, 50);
    room.settle();
  }
  // The last to join does the polling; the cases below take entries 0 to 14 of its member table as
  // the other 15.
  test::ChatMember& poller = room[15];
  Door& door = poller.door;
  std::printf("members in the poller's chat: %d (windows of %d lines)\n", door.chat.memberCount,
              door.windows.windowLines);
  const int rounds = 2000;

  // Only pollText is timed: `prepare` sets the members' state afresh before each round, and both
  // it and the clearing of the output stay outside the sum.
  auto run = [&](const char* what, auto prepare) {
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
      prepare();
      auto start = Clock::now();
      pollText(door);
      total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (poller.line.sent.size() > (1 << 20)) poller.line.sent.clear();
    }
    std::printf("pollText over 15 members, %-34s: %8.1f us a poll\n", what, total / rounds);
  };

  run("all quiet (none read)", [&] {
    for (int i = 0; i < 15; ++i) {
      MemberEntry& m = door.chat.members[size_t(i)];
      // Set again each round, so every poll finds the last text exactly 100 ticks old, whatever
      // the poll before changed.
      m.pollNow = false;
      m.lastTextTick = room.clock.ticks() - 100;
    }
  });
  run("all due, nothing new (15 header reads)", [&] {
    for (int i = 0; i < 15; ++i) door.chat.members[size_t(i)].pollNow = true;
  });
  run("all with 5 new characters", [&] {
    for (int i = 0; i < 15; ++i) {
      room[size_t(i)].type("abcd ");
      // Each of the 15 flushes five characters before the clock starts, so one poll has 75 new
      // characters to fetch.
      flushTypedText(room[size_t(i)].door);
      door.chat.members[size_t(i)].pollNow = true;
    }
  });
}

}  // namespace

int main() {
  for (int mode : {1, 2, 0}) {
    measurePutChar(mode, false, true);
    measurePutChar(mode, false, false);
  }
  measurePutChar(1, true, true);
  measurePollText();
}
