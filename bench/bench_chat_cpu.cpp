// CPU use of real door processes in one busy chat: 16 members (build/gabbler, each a remote
// ANSI caller on his own pseudo terminal, 48-line screens), first every member typing at
// 5 characters a second, then all of them sitting idle. CPU time is utime + stime from
// /proc/<pid>/stat (and the finer /proc/<pid>/schedstat) over each measured interval.
//
//   bench_chat_cpu [--members N] [--seconds S] [--rate C]
//   (defaults: 16 members, 8 seconds each, 5 characters a second; under a minute, a
//   third of it the doors joining one by one)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/chat_doors.hpp"
#include "tests/support/cpu_time.hpp"

using namespace gabbler;
using bench::ChatDoors;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int warmUpMs = 2000;
constexpr int quietAfterMs = 8000;  // every member quiet for every other one (read every ~2 s)

// What the members type: words, and a line end now and then.
const std::string typedText =
    "the quick brown fox jumps over the lazy dog while the sysop watches the chat\r"
    "every caller sees the same words in the same window rows on his own screen\r";

struct Usage {
  std::vector<test::CpuTime> before;
  std::vector<size_t> bytesBefore;
  Clock::time_point start;
};

Usage startMeasuring(const ChatDoors& room) {
  Usage u;
  for (auto* c : room.lines) {
    u.before.push_back(test::cpuTimeOf(c->pid()));
    u.bytesBefore.push_back(c->raw().size());
  }
  u.start = Clock::now();
  return u;
}

void report(const char* what, const ChatDoors& room, const Usage& u) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - u.start).count();
  double stat = 0, statMax = 0, sched = 0, schedMax = 0, bytes = 0;
  for (size_t i = 0; i < room.lines.size(); ++i) {
    const test::CpuTime now = test::cpuTimeOf(room.lines[i]->pid());
    const double s = now.statSeconds - u.before[i].statSeconds;
    const double n = now.schedSeconds - u.before[i].schedSeconds;
    stat += s;
    sched += n;
    statMax = std::max(statMax, s);
    schedMax = std::max(schedMax, n);
    bytes += double(room.lines[i]->raw().size() - u.bytesBefore[i]);
  }
  const double doors = double(room.lines.size());
  std::printf("  %-34s %5.2f%% of one core per door (max %5.2f%%); schedstat %5.2f%% (max %5.2f%%)\n",
              what, 100 * stat / doors / elapsed, 100 * statMax / elapsed,
              100 * sched / doors / elapsed, 100 * schedMax / elapsed);
  std::printf("  %-34s %.0f bytes a second to each caller, %.1f s measured\n", "", bytes / doors / elapsed,
              elapsed);
}

// Every member types `rate` characters a second, the members spread over the interval,
// for `ms` milliseconds; gives the keys typed.
long typeFor(ChatDoors& room, int rate, int ms, std::vector<size_t>& position) {
  const int members = int(room.lines.size());
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(ms);
  const auto interval = std::chrono::microseconds(1000000 / rate);
  std::vector<Clock::time_point> next;
  for (int i = 0; i < members; ++i) next.push_back(start + interval * i / members);
  long keys = 0;
  while (Clock::now() < end) {
    auto soonest = end;
    for (int i = 0; i < members; ++i) {
      auto& due = next[size_t(i)];
      if (Clock::now() >= due) {
        size_t& at = position[size_t(i)];
        room.lines[size_t(i)]->send(std::string(1, typedText[at]));
        at = (at + 1) % typedText.size();
        ++keys;
        due += interval;
      }
      soonest = std::min(soonest, due);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
    test::pumpAll(room.lines, int(std::max<long long>(wait.count(), 0)) + 1);
  }
  return keys;
}

void readLinesFor(ChatDoors& room, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  test::waitAll(room.lines, [&] { return Clock::now() >= end; }, ms + 1000);
}

}  // namespace

int main(int argc, char** argv) {
  int members = 16, seconds = 8, rate = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (a == "--members") members = value;
    else if (a == "--seconds") seconds = value;
    else if (a == "--rate") rate = value;
    else argc = 0;
  }
  if (argc % 2 == 0 || members < 2 || members > 16 || seconds < 1 || rate < 1 || rate > 100) {
    std::fprintf(stderr, "usage: bench_chat_cpu [--members N] [--seconds S] [--rate C]\n");
    return 2;
  }

  ChatDoors room;
  const int rows = members * 3 > 24 ? 48 : 24;
  const auto joining = Clock::now();
  if (!room.install(20) || !room.fill(members, rows)) return 1;
  std::printf("CPU of door processes in one chat: %d members (remote ANSI callers on ptys, %d-line "
              "screens), joined in %.1f s\n",
              members, rows, std::chrono::duration<double>(Clock::now() - joining).count());

  std::vector<size_t> position(size_t(members), 0);
  for (size_t i = 0; i < position.size(); ++i) position[i] = (i * 17) % typedText.size();
  typeFor(room, rate, warmUpMs, position);
  Usage typing = startMeasuring(room);
  const long keys = typeFor(room, rate, seconds * 1000, position);
  char what[64];
  std::snprintf(what, sizeof what, "all typing, %d chars/s each:", rate);
  report(what, room, typing);
  std::printf("  %-34s %ld keys typed in all\n", "", keys);

  readLinesFor(room, quietAfterMs);
  Usage idle = startMeasuring(room);
  readLinesFor(room, seconds * 1000);
  report("all idle in the chat:", room, idle);

  const int failures = room.hangUpAll();
  if (failures) std::printf("  %d doors did not end with errorlevel 0\n", failures);
  return failures ? 1 : 0;
}
