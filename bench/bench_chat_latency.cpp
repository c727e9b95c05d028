// Keystroke-to-screen latency between real door processes: one caller types a character,
// and the time until it stands in his window on another caller's screen is measured (the
// screen model of that caller's terminal, fed from his line). Every member is build/gabbler
// on its own pseudo terminal, a remote ANSI caller at 38400 BPS, in chat A.
//
// Two cases for each chat size:
//   active: the writer typed within the last 5 seconds, so every other member reads his
//           text record at every pass of its loop;
//   quiet:  the writer's first key after more than 5 seconds of silence. The others look
//           at his record only about every 2 seconds then, unless a change in the
//           exchange directory (the inotify watch) makes it due at once: with the watch
//           the two cases should measure alike, without it this one shows the 2 seconds.
//
// Then the typing speeds: the writer types on a fixed beat (0.05, 0.1, 0.2, 0.5 and 2 s
// between keys, start to start), whether or not his last key has arrived, as a person
// does; each key is timed on every other screen. A fast typist's keys come closer
// together than one clock tick, which the one-key-at-a-time active case never shows.
//
//   bench_chat_latency [--sizes 2,16] [--active-keys N] [--quiet-samples N]
//                      [--gaps 0.05,0.1,0.2,0.5,2] [--gap-seconds S]
//   (defaults: sizes 2 and 16, 30 active keys, at least 4 quiet samples per size, about
//   5 s of typing per gap but at least 8 keys; about two minutes, a sixth of it the 16
//   doors joining one by one)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/chat_doors.hpp"

using namespace gabbler;
using bench::Caller;
using bench::ChatDoors;
using bench::ScreenModel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int sampleTimeoutMs = 10000;
constexpr int activeKeyIntervalMs = 100;  // start to start
// Silence before a quiet key, after its last arrival: 6 to 9 seconds, at random. A member
// quiet for over 126 ticks (6.9 s) is read every 36 ticks (2 s) from then on, so keys after
// a random silence meet that rhythm at random phases.
constexpr int quietGapMs = 6000;
constexpr int quietGapSpreadMs = 3000;
constexpr int keysPerRow = 50;            // a line end after this many keys: no word wrap

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Where writer w's next character goes on viewer v's screen: the cursor mark "_" in his
// window (the rows under his title).
std::optional<caller::Position> markOf(const ChatDoors& room, int viewer, int writer, int members) {
  const ScreenModel& s = room.lines[size_t(viewer)]->screen();
  const auto title = s.find(ChatDoors::title(writer));
  if (!title) return std::nullopt;
  const int windowLines = room.rows / members;
  for (int r = title->row + 1; r < title->row + windowLines; ++r) {
    const size_t at = s.rowText(r).find('_');
    if (at != std::string::npos) return caller::Position{r, int(at) + 1};
  }
  return std::nullopt;
}

struct Pending {
  int viewer;
  caller::Position at;
};

struct KeySample {
  int writer;
  char key;
  Clock::time_point sent;
  std::vector<Pending> waiting;
  std::vector<double> arrived;  // ms per viewer
};

// Sends `key` for `writer` once his mark is known on every viewer's screen; nullopt when
// it never shows.
std::optional<KeySample> sendKey(ChatDoors& room, int writer, char key, int members) {
  KeySample k{writer, key, {}, {}, {}};
  for (int v = 0; v < members; ++v) {
    if (v == writer) continue;
    std::optional<caller::Position> at;
    test::waitAll(room.lines, [&] { return (at = markOf(room, v, writer, members)).has_value(); },
                  sampleTimeoutMs);
    if (!at) return std::nullopt;
    k.waiting.push_back({v, *at});
  }
  k.sent = Clock::now();
  room.lines[size_t(writer)]->send(std::string(1, key));
  return k;
}

// Takes the viewers that show the key now; true when all do.
bool collect(ChatDoors& room, KeySample& k) {
  for (size_t i = 0; i < k.waiting.size();) {
    const Pending& p = k.waiting[i];
    if (room.lines[size_t(p.viewer)]->screen().cell(p.at.row, p.at.column).ch == uint8_t(k.key)) {
      k.arrived.push_back(msSince(k.sent));
      k.waiting.erase(k.waiting.begin() + long(i));
    } else {
      ++i;
    }
  }
  return k.waiting.empty();
}

// A line end for the writer, waited for on every screen (not measured).
bool newRow(ChatDoors& room, int writer, int members) {
  std::map<int, caller::Position> before;
  for (int v = 0; v < members; ++v)
    if (v != writer) {
      auto at = markOf(room, v, writer, members);
      if (at) before[v] = *at;
    }
  room.lines[size_t(writer)]->send("\r");
  return test::waitAll(room.lines, [&] {
    for (auto& [v, at] : before) {
      auto now = markOf(room, v, writer, members);
      if (!now || *now == at) return false;
    }
    return true;
  }, sampleTimeoutMs);
}

struct Figures {
  std::vector<double> samples;
  int lost = 0;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double rank = p / 100.0 * double(v.size() - 1);
  const size_t lo = size_t(std::floor(rank)), hi = size_t(std::ceil(rank));
  return v[lo] + (v[hi] - v[lo]) * (rank - double(lo));
}

void report(const char* what, const Figures& f) {
  std::printf("    %-10s %5zu samples  median %6.1f ms  p90 %6.1f ms  p99 %6.1f ms  max %6.1f ms",
              what, f.samples.size(), percentile(f.samples, 50), percentile(f.samples, 90),
              percentile(f.samples, 99),
              f.samples.empty() ? NAN : *std::max_element(f.samples.begin(), f.samples.end()));
  if (f.lost) std::printf("   (%d never arrived)", f.lost);
  std::printf("\n");
  if (std::getenv("BENCH_SAMPLES")) {
    for (double ms : f.samples) std::printf(" %.1f", ms);
    std::printf("\n");
  }
}

// The first member types `keys` keys, one every 100 ms, each timed on every other screen.
bool activePhase(ChatDoors& room, int members, int keys, Figures& out) {
  int column = 0;
  for (int i = 0; i <= keys; ++i) {
    if (column == keysPerRow) {
      if (!newRow(room, 0, members)) return ChatDoors::failed("a line end never arrived");
      column = 0;
    }
    const auto start = Clock::now();
    auto k = sendKey(room, 0, char('a' + i % 26), members);
    if (!k) return ChatDoors::failed("no cursor mark of the writer");
    ++column;
    test::waitAll(room.lines, [&] { return collect(room, *k); }, sampleTimeoutMs);
    // The first key only makes the writer active.
    if (i > 0) {
      out.samples.insert(out.samples.end(), k->arrived.begin(), k->arrived.end());
      out.lost += int(k->waiting.size());
    }
    test::waitAll(room.lines, [&] { return msSince(start) >= activeKeyIntervalMs; }, sampleTimeoutMs);
  }
  // A fresh row for the quiet keys.
  return newRow(room, 0, members);
}

// The first member types `keys` keys `gapMs` apart (start to start) without waiting for
// them to arrive; every key is timed on every other screen at the cell it must land in.
// The first key only makes the writer active (he already is, after the phases before).
bool typingPhase(ChatDoors& room, int members, int gapMs, int keys, Figures& out) {
  std::vector<KeySample> flying;
  std::map<int, caller::Position> start;
  int column = 0;
  auto findMarks = [&] {
    start.clear();
    for (int v = 1; v < members; ++v) {
      std::optional<caller::Position> at;
      test::waitAll(room.lines, [&] { return (at = markOf(room, v, 0, members)).has_value(); },
                    sampleTimeoutMs);
      if (!at) return false;
      start[v] = *at;
    }
    column = 0;
    return true;
  };
  if (!findMarks()) return ChatDoors::failed("no cursor mark of the writer");
  int sent = 0;
  auto next = Clock::now();
  while (sent < keys || !flying.empty()) {
    if (sent < keys && column == keysPerRow && flying.empty()) {
      if (!newRow(room, 0, members) || !findMarks()) return ChatDoors::failed("a line end never arrived");
      next = Clock::now();
    }
    if (sent < keys && column < keysPerRow && Clock::now() >= next) {
      KeySample k{0, char('a' + sent % 26), Clock::now(), {}, {}};
      for (auto& [v, at] : start) k.waiting.push_back({v, {at.row, at.column + column}});
      room.lines[0]->send(std::string(1, k.key));
      if (sent > 0) flying.push_back(std::move(k));
      ++sent;
      ++column;
      next += std::chrono::milliseconds(gapMs);
    }
    for (size_t i = 0; i < flying.size();) {
      KeySample& k = flying[i];
      const bool done = collect(room, k);
      if (done || msSince(k.sent) > sampleTimeoutMs) {
        out.samples.insert(out.samples.end(), k.arrived.begin(), k.arrived.end());
        out.lost += int(k.waiting.size());
        flying.erase(flying.begin() + long(i));
      } else {
        ++i;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    test::pumpAll(room.lines, int(std::clamp<long long>(left.count(), 0, 1)));
  }
  return newRow(room, 0, members);
}

// Every member in turn is a quiet writer: one key after more than 5 seconds of silence,
// timed on every other screen, `rounds` times. `joined` is when the last window rebuild
// ended (the others' clocks of silence start there); the first member typed until now.
bool quietPhase(ChatDoors& room, int members, int rounds, Clock::time_point joined, Figures& out) {
  std::mt19937 random(1994);
  auto silence = [&] {
    return std::chrono::milliseconds(quietGapMs + int(random() % quietGapSpreadMs));
  };
  std::vector<Clock::time_point> next(static_cast<size_t>(members));
  std::vector<int> left(size_t(members), rounds);
  std::vector<std::optional<KeySample>> flying(static_cast<size_t>(members));
  const auto start = Clock::now();
  for (int w = 0; w < members; ++w) next[size_t(w)] = (w == 0 ? start : joined) + silence();
  int sent = 0;
  while (true) {
    bool busy = false;
    for (int w = 0; w < members; ++w) {
      auto& k = flying[size_t(w)];
      if (k) {
        const bool done = collect(room, *k);
        const bool late = msSince(k->sent) > sampleTimeoutMs;
        if (done || late) {
          out.samples.insert(out.samples.end(), k->arrived.begin(), k->arrived.end());
          out.lost += int(k->waiting.size());
          k.reset();
          next[size_t(w)] = Clock::now() + silence();
        }
      } else if (left[size_t(w)] > 0 && Clock::now() >= next[size_t(w)]) {
        k = sendKey(room, w, char('A' + sent++ % 26), members);
        if (!k) return ChatDoors::failed("no cursor mark of a quiet writer");
        --left[size_t(w)];
      }
      busy = busy || k || left[size_t(w)] > 0;
    }
    if (!busy) return true;
    test::pumpAll(room.lines, 2);
  }
}

struct Options {
  std::vector<int> sizes{2, 16};
  int activeKeys = 30;
  int quietSamples = 4;
  std::vector<double> gaps{0.05, 0.1, 0.2, 0.5, 2};
  double gapSeconds = 5;
  bool tcp = false;
  bool nodelay = false;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--tcp" || a == "--tcp-nodelay") {
      o.tcp = true;
      o.nodelay = a == "--tcp-nodelay";
      continue;
    }
    if (a == "--sizes" && value) {
      o.sizes.clear();
      std::stringstream list(value);
      for (std::string n; std::getline(list, n, ',');) o.sizes.push_back(std::atoi(n.c_str()));
    } else if (a == "--active-keys" && value) {
      o.activeKeys = std::atoi(value);
    } else if (a == "--quiet-samples" && value) {
      o.quietSamples = std::atoi(value);
    } else if (a == "--gaps" && value) {
      o.gaps.clear();
      std::stringstream list(value);
      for (std::string g; std::getline(list, g, ',');) o.gaps.push_back(std::atof(g.c_str()));
    } else if (a == "--gap-seconds" && value) {
      o.gapSeconds = std::atof(value);
    } else {
      return false;
    }
    ++i;
  }
  for (int n : o.sizes)
    if (n < 2 || n > 16) return false;
  for (double g : o.gaps)
    if (!(g >= 0.001 && g <= 60)) return false;
  return o.activeKeys > 0 && o.quietSamples > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: bench_chat_latency [--sizes 2,16] [--active-keys N] [--quiet-samples N] [--gaps 0.05,0.1,...] [--gap-seconds S]\n");
    return 2;
  }
  std::printf("Keystroke-to-screen latency between door processes (remote ANSI callers on ptys)\n");
  int failures = 0;
  for (int members : o.sizes) {
    ChatDoors room;
    room.tcp = o.tcp;
    room.nodelay = o.nodelay;
    // 16 windows need 48 lines: every window has its title and two text rows.
    const int rows = members * 3 > 24 ? 48 : 24;
    const auto joining = Clock::now();
    if (!room.install(20) || !room.fill(members, rows)) return 1;
    const double joinSeconds = msSince(joining) / 1000;
    const auto joined = Clock::now();
    Figures active, quiet;
    const int rounds = std::max(1, (o.quietSamples + members * (members - 1) - 1) / (members * (members - 1)));
    if (!activePhase(room, members, o.activeKeys, active) || !quietPhase(room, members, std::min(rounds, 45), joined, quiet))
      return 1;
    std::printf("  chat of %d members (%d-line screens, all joined in %.1f s):\n", members, rows,
                joinSeconds);
    report("active", active);
    report("quiet", quiet);
    for (double gap : o.gaps) {
      Figures typed;
      const int gapMs = std::max(1, int(std::lround(gap * 1000)));
      const int keys = std::max(8, int(o.gapSeconds * 1000 / gapMs));
      if (!typingPhase(room, members, gapMs, keys, typed)) return 1;
      char what[32];
      std::snprintf(what, sizeof what, "gap %gs", gap);
      report(what, typed);
    }
    failures += room.hangUpAll();
  }
  if (failures) std::printf("  %d doors did not end with errorlevel 0\n", failures);
  return failures ? 1 : 0;
}
