// Keystroke-to-screen latency in a chat of three real door processes while the third
// member's page tune plays: the first member types, and the time until his key stands in
// his window on the second member's screen and on the tune player's own screen is measured,
// first before the page and then while the tune plays (long TONE and WAIT lines, so every
// key meets a tone or a pause in progress). A tune that held its door would show here as
// keys reaching the player's screen only between notes.
//
//   bench_tune_latency [--keys N]   (default 40 keys each phase, one every 100 ms)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/chat_doors.hpp"

using namespace gabbler;
using bench::Caller;
using bench::ChatDoors;
using bench::ScreenModel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int members = 3;
constexpr int writer = 0;
constexpr int player = 2;
constexpr int timeoutMs = 10000;
constexpr int keyIntervalMs = 100;
constexpr int keysPerRow = 50;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Where the writer's next character goes on viewer v's screen: the cursor mark "_" in the
// rows under his title.
std::optional<caller::Position> markOn(const ChatDoors& room, int viewer) {
  const ScreenModel& s = room.lines[size_t(viewer)]->screen();
  const auto title = s.find(ChatDoors::title(writer));
  if (!title) return std::nullopt;
  for (int r = title->row + 1; r < title->row + room.rows / members; ++r) {
    const size_t at = s.rowText(r).find('_');
    if (at != std::string::npos) return caller::Position{r, int(at) + 1};
  }
  return std::nullopt;
}

struct Samples {
  std::vector<double> toOther, toPlayer;
  int lost = 0;
};

// The writer types `keys` keys; each is timed on both other screens.
bool typeKeys(ChatDoors& room, int keys, Samples& out) {
  int column = 0;
  for (int i = 0; i <= keys; ++i) {
    const auto start = Clock::now();
    if (column == keysPerRow) {
      room.lines[writer]->send("\r");
      test::waitAll(room.lines, [&] { return msSince(start) >= 500; }, timeoutMs);
      column = 0;
    }
    std::optional<caller::Position> at[members];
    for (int v : {1, player})
      if (!test::waitAll(room.lines, [&] { return (at[v] = markOn(room, v)).has_value(); }, timeoutMs))
        return ChatDoors::failed("no cursor mark of the writer");
    const char key = char('a' + i % 26);
    const auto sent = Clock::now();
    room.lines[writer]->send(std::string(1, key));
    ++column;
    std::optional<double> took[members];
    test::waitAll(room.lines, [&] {
      for (int v : {1, player})
        if (!took[v] && room.lines[size_t(v)]->screen().cell(at[v]->row, at[v]->column).ch == uint8_t(key))
          took[v] = msSince(sent);
      return took[1] && took[player];
    }, timeoutMs);
    if (i == 0) continue;  // the first key only makes the writer active
    for (int v : {1, player}) {
      if (!took[v]) ++out.lost;
      else (v == player ? out.toPlayer : out.toOther).push_back(*took[v]);
    }
    test::waitAll(room.lines, [&] { return msSince(start) >= keyIntervalMs; }, timeoutMs);
  }
  return true;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double rank = p / 100.0 * double(v.size() - 1);
  const size_t lo = size_t(std::floor(rank)), hi = size_t(std::ceil(rank));
  return v[lo] + (v[hi] - v[lo]) * (rank - double(lo));
}

void report(const char* what, const std::vector<double>& v) {
  std::printf("    %-28s %4zu samples  median %7.1f ms   p99 %7.1f ms   max %7.1f ms\n", what, v.size(),
              percentile(v, 50), percentile(v, 99), v.empty() ? NAN : *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
  int keys = 40;
  if (argc == 3 && std::string(argv[1]) == "--keys") keys = std::atoi(argv[2]);
  if (keys < 1) {
    std::fprintf(stderr, "usage: bench_tune_latency [--keys N]\n");
    return 2;
  }
  ChatDoors room;
  Configuration c = test::lineConfiguration(room.home, 3, 20);
  c.bbsName = "Bench BBS";
  c.pagingAllowed = 1;
  c.pageTunePath = room.home.path() + "LONG.RAM";
  c.tuneMaxSeconds = 0;
  std::string tune;
  for (int i = 0; i < 40; ++i) tune += "TONE 440 999\r\nWAIT 999\r\nTONE 660 300\r\nWAIT 60\r\n";
  room.home.write("LONG.RAM", tune);
  room.home.write("GB24PAGE.CTL", "LINE_03\r\n");  // pages at any hour of the run
  const std::string failed = test::installWithSetup(room.home, c);
  if (!failed.empty()) {
    ChatDoors::failed(failed);
    return 1;
  }
  if (!room.fill(members, 24)) return 1;

  std::printf("Keystroke-to-screen latency, chat of 3 door processes, member 3 paging the sysop\n");
  Samples before, during;
  if (!typeKeys(room, keys, before)) return 1;

  Caller& pager = *room.lines[player];
  pager.send("\x1b");
  if (!room.waitScreen(pager, "[P]age Sysop")) {
    ChatDoors::failed("no ESC menu:\n" + pager.screen().dump());
    return 1;
  }
  pager.send("P");
  if (!room.waitScreen(pager, "Playing a tune for the sysop")) {
    ChatDoors::failed("no page:\n" + pager.screen().dump());
    return 1;
  }
  if (!typeKeys(room, keys, during)) return 1;
  const bool stillPlaying = !pager.screen().contains("message to the sysop");

  std::printf("  before the page:\n");
  report("to the other member", before.toOther);
  report("to the member paging", before.toPlayer);
  std::printf("  while the tune plays%s:\n", stillPlaying ? "" : " (it ended early!)");
  report("to the other member", during.toOther);
  report("to the member paging", during.toPlayer);
  if (before.lost + during.lost) std::printf("  %d keys never arrived\n", before.lost + during.lost);
  room.hangUpAll();
  return stillPlaying && before.lost + during.lost == 0 ? 0 : 1;
}
