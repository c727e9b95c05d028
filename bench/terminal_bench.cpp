// Terminal output and the caller's screen model: how long a full chat-screen redraw takes
// to encode in each mode (with and without the local picture), how many bytes it sends,
// and how fast the screen model decodes it.
#include <chrono>
#include <cstdio>
#include <string>

#include "door/screen/terminal.hpp"
#include "platform/testing/recording_line.hpp"
#include "tests/support/door_fixture.hpp"
#include "tools/caller/screen_model.hpp"

namespace {

using namespace gabbler;
using Clock = std::chrono::steady_clock;

// What redrawing a two-window chat screen asks of the terminal layer.
void redraw(Door& door) {
  clearScreen(door);
  for (int w = 0; w < 2; ++w) {
    setColour(door, 2);
    printAt(door, w * 12 + 1, 1, "\xC4");
    setColour(door, 15);
    setColour(door, 50);
    printText(door, "Firstname Lastname");
    setColour(door, 20);
    setColour(door, 2);
    separatorRun(door, 40);
    separatorRun(door, 7);
    printText(door, "BBSLINE\xC4" "12\xC4");
    setColour(door, 3);
    for (int r = 2; r <= 12; ++r)
      printAt(door, w * 12 + r, 1, "the quick brown fox jumps over the lazy dog, again and again!");
  }
}

void measure(int mode, bool localView) {
  test::DoorFixture f;
  platform::RecordingLine line;
  f.door.os.line = &line;
  f.door.session.localMode = false;
  f.door.session.localView = localView;
  f.door.session.terminalMode = TerminalMode(mode);
  announceTerminalMode(f.door);
  const int rounds = 20000;
  size_t bytes = 0;
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    line.sent.clear();
    redraw(f.door);
    bytes = line.sent.size();
  }
  double encodeUs =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;

  caller::ScreenModel screen;
  start = Clock::now();
  for (int i = 0; i < rounds; ++i) screen.feed(line.sent);
  double decodeUs =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
  const char* name = mode == 1 ? "ANSI  " : mode == 2 ? "Avatar" : "ASCII ";
  std::printf("%s local view %-3s  redraw: %5zu bytes, encode %6.1f us, model decode %6.1f us"
              " (%5.1f MB/s)\n",
              name, localView ? "on" : "off", bytes, encodeUs, decodeUs,
              double(bytes) / decodeUs);
}

}  // namespace

int main() {
  for (int mode : {1, 2, 0})
    for (bool view : {false, true}) measure(mode, view);
}
