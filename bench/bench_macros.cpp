// What macros cost. In process: the match of one typed key against 1, 100 and the most
// macros a file can hold (32767), for ordinary text (keys that begin no macro) and for
// text that keeps continuing macro keys; the load of the largest file at start-up. With
// real doors: the time from the key that completes a macro with a 250-character
// replacement to the whole replacement on the other member's screen (a chat of 2 remote
// ANSI callers, build/gabbler on pseudo terminals), for 61 bytes (the editor's longest)
// and 250 (the longest a record of the file holds).
//
//   bench_macros [--samples N]   (default 20 samples of the replacement; about a minute)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/chat_doors.hpp"
#include "bench/measure.hpp"
#include "common/macro_file.hpp"
#include "door/screen/macros.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/door_fixture.hpp"

using namespace gabbler;
using Clock = std::chrono::steady_clock;
using bench::Caller;
using bench::ScreenModel;

namespace {

// Keys of four letters, "AAAA", "AAAB", ... in order.
std::vector<Macro> macroSet(int count, const std::string& text) {
  std::vector<Macro> macros;
  for (int i = 0; i < count; ++i) {
    std::string key(4, 'A');
    for (int k = 3, n = i; k >= 0; --k, n /= 26) key[size_t(k)] = char('A' + n % 26);
    macros.push_back({key, text});
  }
  return macros;
}

void matchCost(int count) {
  test::DoorFixture f;
  platform::PosixFiles files;
  if (writeMacroFile(files, f.dir.path(), macroSet(count, "replacement")) != 0) return;
  f.door.config.macrosEnabled = 1;
  loadMacros(f.door);
  MacroState& m = f.door.macros;
  auto typeText = [&](const std::string& text) {
    for (char c : text) {
      if (matchMacro(f.door, std::string(1, c))) {
        m.playing = false;  // the replacement is not played here
        m.playText.clear();
      }
    }
  };
  const std::string ordinary = "the quick brown fox jumps over the lazy dog, twice ";
  // Letters A and B begin macros in every set; the larger sets are continued by them.
  const std::string continuing = "abba baba abab bbaa aabb ";
  const int rounds = 20000;
  char what[96];
  std::snprintf(what, sizeof what, "match per typed key, %5d macros, ordinary text", count);
  bench::measure(what, rounds, [&] { typeText(std::string(1, ordinary[size_t(rand()) % ordinary.size()])); });
  std::snprintf(what, sizeof what, "match per typed key, %5d macros, continuing keys", count);
  size_t at = 0;
  bench::measure(what, rounds, [&] { typeText(std::string(1, continuing[at++ % continuing.size()])); });
}

void loadCost() {
  test::DoorFixture f;
  platform::PosixFiles files;
  if (writeMacroFile(files, f.dir.path(), macroSet(maxMacros, std::string(61, 'r'))) != 0) return;
  f.door.config.macrosEnabled = 1;
  bench::measure("load 32767 macros at start-up", 5, [&] { loadMacros(f.door); });
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A chat of 2; `length`-byte replacements: a form feed (the window cleared everywhere),
// words, and an end mark of their own, so that each sample waits for its own replacement.
// A sample whose replacement does not stand whole on the viewer's screen within 5 seconds
// counts as lost.
int replacementTime(int samples, int length) {
  bench::ChatDoors room;
  Configuration c = test::lineConfiguration(room.home, 3, 4);
  c.bbsName = "Bench BBS";
  c.macrosEnabled = 1;
  if (const std::string failed = test::installWithSetup(room.home, c); !failed.empty()) {
    std::fprintf(stderr, "%s\n", failed.c_str());
    return 1;
  }
  std::string words;
  while (int(words.size()) + 6 <= length - 4) words += "macro ";
  words.resize(size_t(length - 4), 'm');
  platform::PosixFiles files;
  if (writeMacroFile(files, room.home.path(), {{"ZQ", "\x0c" + words + "#A#"}, {"ZW", "\x0c" + words + "#B#"}}) != 0)
    return 1;
  if (!room.fill(2, 24)) return 1;
  Caller& writer = *room.lines[0];
  Caller& viewer = *room.lines[1];
  std::vector<double> ms;
  int lost = 0;
  for (int i = 0; i < samples; ++i) {
    const bool a = i % 2 == 0;
    const std::string mine = a ? "#A#" : "#B#", other = a ? "#B#" : "#A#";
    writer.send("z");
    test::pumpAll(room.lines, 50);
    const auto sent = Clock::now();
    writer.send(a ? "q" : "w");
    const bool arrived = test::waitAll(room.lines, [&] {
      const ScreenModel& s = viewer.screen();
      return s.contains(mine) && !s.contains(other) && !s.contains("z");
    }, 5000);
    if (arrived)
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    else
      ++lost;
    test::pumpAll(room.lines, 300);
  }
  if (ms.empty()) ms.push_back(0);
  std::printf("%d-byte replacement to the other member's screen (chat of 2, %d samples):\n"
              "  median %.1f ms, 90th percentile %.1f ms, worst %.1f ms; %d not whole after 5 s\n",
              length, samples, percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 1.0), lost);
  room.hangUpAll();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 20;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--samples") == 0) samples = std::max(1, std::atoi(argv[i + 1]));
  for (int count : {1, 100, maxMacros}) matchCost(count);
  loadCost();
  // The longest replacement the setup's editor makes, and the longest the file can hold.
  return replacementTime(samples, 61) | replacementTime(samples, 250);
}
