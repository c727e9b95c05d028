// A full BBS on one machine: N real door processes (build/gabbler, each a remote ANSI caller
// with a 48-line screen on his own pseudo terminal), spread over chats of 16 members, every
// caller typing in bursts (on average one key a second, with pauses of several seconds, so
// that members go quiet and active again).
//
// For each N it reports:
//   - start-up: from the door's start to its chat menu on the caller's screen (the doors
//     start one after the other, `--start-gap-ms` apart, as callers dial in);
//   - keystroke-to-screen latency to every other member of the writer's chat, for keys of
//     an active writer (he typed within the last 5 seconds) and the first key of a quiet one
//     (silent for over 6 seconds): median, 99th percentile and maximum;
//   - CPU per door (mean and highest) and of all doors together, in % of one core, over the
//     typing phase; and the benchmark's own CPU (it decodes every screen, on the same cores);
//   - resident memory per door (VmRSS, which counts the shared program pages in every door)
//     and its proportional share (Pss, the shared pages divided among the doors);
//   - how many doors have a change watch of the exchange directory (an inotify instance:
//     the kernel gives each user fs.inotify.max_user_instances of them, 128 by default).
//
// Latency probes: the keys are lower-case letters, spaces and line ends; now and then a key
// is a probe instead, one of a few signs no screen of the door otherwise shows, at most one
// in flight per chat. Each other member's output is scanned (escape sequences skipped) for
// the probe's sign; the time from sending it to its first appearance there is the sample.
// "strays" counts signs seen where no probe was due (a redraw of an old one): a few are
// harmless, many would make the figures doubtful.
//
//   bench_scale [--sizes 16,64,128,250] [--seconds 60] [--start-gap-ms 20]
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/chat_doors.hpp"
#include "tests/support/cpu_time.hpp"

using namespace gabbler;
using bench::Caller;
using bench::ScreenModel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int chatSize = 16;
constexpr int screenRows = 48;
constexpr int probeTimeoutMs = 5000;
constexpr int quietMs = 6000;    // a writer silent this long is a quiet one
constexpr int activeMs = 4500;   // one who typed this recently is an active one
const std::string probeSigns = "#$&*+=@^{}~";

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double rank = p / 100.0 * double(v.size() - 1);
  const size_t lo = size_t(std::floor(rank)), hi = size_t(std::ceil(rank));
  return v[lo] + (v[hi] - v[lo]) * (rank - double(lo));
}

double maxOf(const std::vector<double>& v) {
  return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

enum class Stage { starting, menu, choosing, joining, joined };

struct Member {
  std::unique_ptr<Caller> line;
  int chat = 1;   // 1-based
  int index = 0;  // place in the chat
  std::string last;
  Clock::time_point started;
  double startupMs = NAN;
  Stage stage = Stage::starting;
  // Typing.
  Clock::time_point nextKey;
  Clock::time_point lastKey;
  int burstLeft = 0;
  int column = 0;
  // Scanning the output for probe signs.
  size_t scanned = 0;
  int escape = 0;  // 0 plain text, 1 after ESC, 2 inside ESC [
  bool watching = true;  // has a change watch of the exchange directory
};

struct Probe {
  bool flying = false;
  char sign = 0;
  int writer = -1;
  bool quiet = false;
  Clock::time_point sent;
  std::vector<int> pending;  // members still to show it
  int nextSign = 0;
};

struct Figures {
  std::vector<double> startup, active, quiet;
  std::vector<double> activeUnwatched, quietUnwatched;  // seen by doors without a change watch
  int lost = 0, strays = 0, probes = 0;
  long long keys = 0;
};

// A member's window title on the others' screens; the title of one's own window.
std::string title(const Member& m) { return "LINE " + m.last + "\xC4"; }
const std::string ownWindow = "ESC\xC4" "for\xC4" "MENU";

struct Bench {
  test::TempDir home;
  std::vector<Member> members;
  test::Callers lines;
  std::vector<Probe> probes;  // per chat
  std::mt19937 random{1994};
  Figures figures;
  bool typing = false;

  int chats() const { return int(probes.size()); }

  bool install(int n) {
    Configuration c = test::lineConfiguration(home, (n + chatSize - 1) / chatSize, std::max(n, 2));
    c.bbsName = "Bench BBS";
    const std::string failed = test::installWithSetup(home, c);
    if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
    probes.resize(size_t(c.chatCount));
    return failed.empty();
  }

  // Reads every line with output, waiting at most `ms` for the first; scans what came.
  void pump(int ms) {
    std::vector<pollfd> fds;
    std::vector<size_t> who;
    for (size_t i = 0; i < members.size(); ++i) {
      Caller& c = *members[i].line;
      if (c.connected() && !c.peerClosed()) {
        fds.push_back({c.lineDescriptor(), POLLIN, 0});
        who.push_back(i);
      }
    }
    if (poll(fds.data(), fds.size(), ms) <= 0) return;
    const auto now = Clock::now();
    for (size_t k = 0; k < fds.size(); ++k)
      if (fds[k].revents) {
        members[who[k]].line->pump(0);
        scan(int(who[k]), now);
      }
  }

  void scan(int who, Clock::time_point now) {
    Member& m = members[size_t(who)];
    const std::string& raw = m.line->raw();
    for (; m.scanned < raw.size(); ++m.scanned) {
      const char b = raw[m.scanned];
      if (m.escape == 1) {
        m.escape = b == '[' ? 2 : 0;
      } else if (m.escape == 2) {
        if (b >= 0x40 && b <= 0x7E) m.escape = 0;
      } else if (b == '\x1b') {
        m.escape = 1;
      } else if (typing && probeSigns.find(b) != std::string::npos) {
        seen(who, b, now);
      }
    }
  }

  void seen(int who, char sign, Clock::time_point now) {
    Probe& p = probes[size_t(members[size_t(who)].chat - 1)];
    if (p.writer == who) return;  // his own echo
    auto at = std::find(p.pending.begin(), p.pending.end(), who);
    if (!p.flying || p.sign != sign || at == p.pending.end()) {
      ++figures.strays;
      return;
    }
    const double ms = msBetween(p.sent, now);
    if (members[size_t(who)].watching)
      (p.quiet ? figures.quiet : figures.active).push_back(ms);
    else
      (p.quiet ? figures.quietUnwatched : figures.activeUnwatched).push_back(ms);
    p.pending.erase(at);
    if (p.pending.empty()) p.flying = false;
  }

  bool start(int n, int gapMs) {
    for (int i = 0; i < n; ++i) {
      Member m;
      m.chat = i / chatSize + 1;
      m.index = i % chatSize;
      char last[16];
      std::snprintf(last, sizeof last, "%03d", i + 1);
      m.last = last;
      test::Dial d;
      d.line = i + 1;
      d.first = "Line";
      d.last = m.last;
      d.rows = screenRows;
      std::string error;
      m.started = Clock::now();
      m.line = test::dialDoor(home, d, &error);
      if (!m.line) return bench::ChatDoors::failed("door " + m.last + " did not start: " + error);
      lines.push_back(m.line.get());
      members.push_back(std::move(m));
      const auto next = Clock::now() + std::chrono::milliseconds(gapMs);
      do {
        pump(1);
        seeMenus();
      } while (Clock::now() < next);
    }
    return true;
  }

  void seeMenus() {
    for (Member& m : members)
      if (m.stage == Stage::starting && m.line->screen().contains(bench::menuPrompt)) {
        m.startupMs = msBetween(m.started, Clock::now());
        m.stage = Stage::menu;
      }
  }

  // Every chat takes its members one at a time, all chats at once.
  bool join() {
    const auto deadline = Clock::now() + std::chrono::seconds(60 + members.size());
    while (Clock::now() < deadline) {
      seeMenus();
      bool all = true;
      for (size_t i = 0; i < members.size(); ++i) {
        Member& m = members[i];
        const bool turn = m.index == 0 || members[i - 1].stage == Stage::joined;
        const ScreenModel& s = m.line->screen();
        if (m.stage == Stage::menu && turn) {
          m.line->send(std::string(1, char('A' + m.chat - 1)));
          m.stage = Stage::choosing;
        } else if (m.stage == Stage::choosing) {
          if (m.index == 0 && s.contains("Subject for your chat : ")) {
            m.line->send("Bench\r");
            m.stage = Stage::joining;
          } else if (m.index > 0 && s.contains("[J] Join")) {
            m.line->send("J");
            m.stage = Stage::joining;
          }
        } else if (m.stage == Stage::joining && s.contains(ownWindow)) {
          m.stage = Stage::joined;
        }
        all = all && m.stage == Stage::joined;
      }
      if (all) return everyoneSeesEveryone(deadline);
      pump(5);
    }
    for (Member& m : members)
      if (m.stage != Stage::joined)
        return bench::ChatDoors::failed("line " + m.last + " did not join:\n" + m.line->screen().dump());
    return false;
  }

  bool everyoneSeesEveryone(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      bool all = true;
      for (const Member& viewer : members)
        for (const Member& other : members)
          if (other.chat == viewer.chat && &other != &viewer && !viewer.line->screen().contains(title(other)))
            all = false;
      if (all) return true;
      pump(20);
    }
    for (const Member& viewer : members)
      for (const Member& other : members)
        if (other.chat == viewer.chat && &other != &viewer && !viewer.line->screen().contains(title(other)))
          return bench::ChatDoors::failed("line " + viewer.last + " does not see line " + other.last + ":\n" +
                                          viewer.line->screen().dump());
    return false;
  }

  char letter() { return char('a' + random() % 26); }

  // The next key of member w, typed now.
  void typeKey(int w, Clock::time_point now) {
    Member& m = members[size_t(w)];
    Probe& p = probes[size_t(m.chat - 1)];
    const double silentMs = msBetween(m.lastKey, now);
    const bool quiet = silentMs > quietMs, active = silentMs < activeMs;
    std::string key;
    if (m.column >= 40) {
      key = "\r";
      m.column = 0;
    } else if (!p.flying && (quiet || active) && members.size() > 1 && chatHasOthers(m)) {
      p.flying = true;
      p.sign = probeSigns[size_t(p.nextSign++) % probeSigns.size()];
      p.writer = w;
      p.quiet = quiet;
      p.sent = now;
      p.pending.clear();
      for (size_t v = 0; v < members.size(); ++v)
        if (int(v) != w && members[v].chat == m.chat) p.pending.push_back(int(v));
      key = std::string(1, p.sign);
      ++figures.probes;
      ++m.column;
    } else {
      key = (random() % 6 == 0 && m.column > 0) ? " " : std::string(1, letter());
      ++m.column;
    }
    m.line->send(key);
    m.lastKey = now;
    ++figures.keys;
  }

  bool chatHasOthers(const Member& m) const {
    const int first = (m.chat - 1) * chatSize;
    return first + 1 < int(members.size());
  }

  // Bursts of 3 to 12 keys, 150 to 300 ms apart, then a pause of 0.4 to 1.2 seconds per key
  // of the burst: on average a key a second, with pauses of several seconds.
  void scheduleNext(Member& m, Clock::time_point now) {
    if (m.burstLeft > 0) {
      --m.burstLeft;
      m.nextKey = now + std::chrono::milliseconds(150 + random() % 151);
      return;
    }
    const int burst = 3 + int(random() % 10);
    m.burstLeft = burst - 1;
    m.nextKey = now + std::chrono::milliseconds(burst * (400 + int(random() % 801)));
  }

  void type(int seconds) {
    typing = true;
    const auto start = Clock::now();
    for (Member& m : members) {
      m.lastKey = start - std::chrono::seconds(10);
      m.nextKey = start + std::chrono::milliseconds(random() % 8000);
    }
    const auto end = start + std::chrono::seconds(seconds);
    while (true) {
      const auto now = Clock::now();
      for (Probe& p : probes)
        if (p.flying && msBetween(p.sent, now) > probeTimeoutMs) {
          figures.lost += int(p.pending.size());
          p.flying = false;
          p.pending.clear();
        }
      if (now >= end) break;
      for (size_t w = 0; w < members.size(); ++w)
        if (now >= members[w].nextKey) {
          typeKey(int(w), now);
          scheduleNext(members[w], now);
        }
      pump(1);
    }
    // The probes in flight may still arrive.
    const auto settle = Clock::now() + std::chrono::milliseconds(probeTimeoutMs);
    while (Clock::now() < settle &&
           std::any_of(probes.begin(), probes.end(), [](const Probe& p) { return p.flying; }))
      pump(5);
    for (Probe& p : probes)
      if (p.flying) figures.lost += int(p.pending.size());
    typing = false;
  }

  void hangUp() {
    for (Caller* c : lines) c->hangUp();
    const auto end = Clock::now() + std::chrono::seconds(10);
    for (Caller* c : lines) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (c->waitExit(int(std::max<long long>(left.count(), 0))) == caller::stillRunning) {
        c->kill(SIGKILL);
        c->waitExit(test::lineWaitMs);
      }
    }
  }
};

long kilobytesOf(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

bool watchesDirectory(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    char target[64];
    const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, size_t(n)) == "anon_inode:inotify") found = true;
  }
  closedir(d);
  return found;
}

double ownCpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

struct Options {
  std::vector<int> sizes{16, 64, 128, 250};
  int seconds = 60;
  int startGapMs = 20;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], value = argv[i + 1];
    if (a == "--sizes") {
      o.sizes.clear();
      std::stringstream list(value);
      for (std::string n; std::getline(list, n, ',');) o.sizes.push_back(std::atoi(n.c_str()));
    } else if (a == "--seconds") {
      o.seconds = std::atoi(value.c_str());
    } else if (a == "--start-gap-ms") {
      o.startGapMs = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  if (argc % 2 == 0) return false;
  for (int n : o.sizes)
    if (n < 2 || n > 250) return false;
  return o.seconds > 0 && o.startGapMs >= 0;
}

int run(int n, const Options& o) {
  Bench b;
  std::fprintf(stderr, "[N=%d] starting, load %s\n", n, loadAverage().c_str());
  if (!b.install(n) || !b.start(n, o.startGapMs)) return 1;
  std::fprintf(stderr, "[N=%d] joining\n", n);
  if (!b.join()) return 1;
  for (Member& m : b.members) {
    b.figures.startup.push_back(m.startupMs);
    m.watching = watchesDirectory(m.line->pid());
  }
  b.pump(0);
  std::vector<test::CpuTime> before;
  for (const Member& m : b.members) before.push_back(test::cpuTimeOf(m.line->pid()));
  const double ownBefore = ownCpuSeconds();
  const std::string loadBefore = loadAverage();
  std::fprintf(stderr, "[N=%d] typing for %d s\n", n, o.seconds);
  const auto start = Clock::now();
  b.type(o.seconds);
  const double wall = msBetween(start, Clock::now()) / 1000;
  std::vector<double> cpu, rss, pss;
  int watching = 0;
  for (size_t i = 0; i < b.members.size(); ++i) {
    const pid_t pid = b.members[i].line->pid();
    cpu.push_back(100 * (test::cpuTimeOf(pid).schedSeconds - before[i].schedSeconds) / wall);
    rss.push_back(double(kilobytesOf(pid, "status", "VmRSS")) / 1024);
    pss.push_back(double(kilobytesOf(pid, "smaps_rollup", "Pss")) / 1024);
    if (watchesDirectory(pid)) ++watching;
  }
  const double own = 100 * (ownCpuSeconds() - ownBefore) / wall;
  double total = 0;
  for (double c : cpu) total += c;
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? NAN : s / double(v.size());
  };
  const Figures& f = b.figures;
  std::printf("N = %d doors in %d chats, %.0f s of typing (%lld keys, %d probes), load average %s at the start, %s at the end\n",
              n, b.chats(), wall, f.keys, f.probes, loadBefore.c_str(), loadAverage().c_str());
  std::printf("  start-up to the chat menu   median %7.0f ms   max %7.0f ms\n", percentile(f.startup, 50),
              maxOf(f.startup));
  std::printf("  latency, active writer      median %7.1f ms   p99 %7.1f ms   max %7.1f ms   (%zu samples)\n",
              percentile(f.active, 50), percentile(f.active, 99), maxOf(f.active), f.active.size());
  std::printf("  latency, quiet writer       median %7.1f ms   p99 %7.1f ms   max %7.1f ms   (%zu samples)\n",
              percentile(f.quiet, 50), percentile(f.quiet, 99), maxOf(f.quiet), f.quiet.size());
  if (!f.activeUnwatched.empty() || !f.quietUnwatched.empty()) {
    std::printf("  (the two lines above: members whose door has a change watch; without one:)\n");
    std::printf("  latency, active, no watch   median %7.1f ms   p99 %7.1f ms   max %7.1f ms   (%zu samples)\n",
                percentile(f.activeUnwatched, 50), percentile(f.activeUnwatched, 99), maxOf(f.activeUnwatched),
                f.activeUnwatched.size());
    std::printf("  latency, quiet, no watch    median %7.1f ms   p99 %7.1f ms   max %7.1f ms   (%zu samples)\n",
                percentile(f.quietUnwatched, 50), percentile(f.quietUnwatched, 99), maxOf(f.quietUnwatched),
                f.quietUnwatched.size());
  }
  std::printf("  never arrived %d, strays %d\n", f.lost, f.strays);
  std::printf("  CPU per door                mean %6.2f %%   max %6.2f %%   all doors %6.1f %% of one core   (benchmark itself %.1f %%)\n",
              mean(cpu), maxOf(cpu), total, own);
  std::printf("  memory per door             VmRSS median %.2f MB max %.2f MB   Pss mean %.2f MB\n",
              percentile(rss, 50), maxOf(rss), mean(pss));
  std::printf("  doors with a change watch   %d of %d\n", watching, n);
  std::fflush(stdout);
  std::fprintf(stderr, "[N=%d] hanging up\n", n);
  b.hangUp();
  return f.lost > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: bench_scale [--sizes 16,64,128,250] [--seconds 60] [--start-gap-ms 20]\n");
    return 2;
  }
  int failures = 0;
  for (int n : o.sizes) failures += run(n, o);
  return failures ? 1 : 0;
}
