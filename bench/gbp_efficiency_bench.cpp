// GBP's time efficiency beside ZModem (lrzsz sz/rz), through the line simulator: a file of
// random bytes at 9600, 38400 and 115200 bit/s, on a clean line and with line noise.
// Efficiency = file bytes / (line rate in bytes a second x elapsed seconds), 10 bits a byte;
// the received copies are checked byte for byte. A second GBP download runs while the door
// sends a chat marker every 200 ms: its delay to the caller's screen is the chat's keystroke
// latency during a transfer (its efficiency is lower by the chat's share of the line, about
// 4% at 9600 bit/s, so the GBP column is measured without it).
//
//   gbp_efficiency_bench [--size BYTES] [--rates 9600,38400,115200] [--noise 0.00001]
//                        [--lines clean,noisy] [--gbp yes|no] [--zmodem yes|no]
//                        [--chat yes|no] [--together yes|no]
//
// --lines, --gbp, --zmodem and --chat choose rows and columns; --together runs a row's
// transfers at the same time, each on a simulated line of its own, so that the long runs at
// 9600 bit/s take the time of one. The simulator also counts the sender's wire standing idle
// (the sender had nothing to send): where a protocol loses time.
//
// The door side is the door's own engine and idle step on a real line (FOSSIL on a pseudo
// terminal); the caller's side is gbterm's receiver on the other end.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door/download/transfer.hpp"
#include "door/serial/caller_input.hpp"
#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "tests/support/posix_door.hpp"
#include "tools/gbterm/gbp_receiver.hpp"
#include "tools/linesim/linesim.hpp"

using namespace gabbler;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Result {
  double efficiency = -1;
  double seconds = 0;
  std::vector<double> latencyMs;
  int32_t badBlocks = 0, timeOuts = 0;  // GBP's resends
  linesim::Stats line;                  // the simulator's count of the sender's idle wire
};

std::string workDir() {
  std::string d = std::filesystem::temp_directory_path() / ("gbpbench." + std::to_string(getpid()));
  for (const char* sub : {"/AREA", "/RZ", "/GBP", "/GBP/DL", "/CHAT", "/CHAT/DL"})
    std::filesystem::create_directories(d + sub);
  return d + "/";
}

// The received copy is the file, byte for byte.
bool sameFile(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  const std::string p((std::istreambuf_iterator<char>(x)), std::istreambuf_iterator<char>());
  const std::string q((std::istreambuf_iterator<char>(y)), std::istreambuf_iterator<char>());
  return !p.empty() && p == q;
}

// One GBP download on a line of its own; with `chat`, the door also sends a chat marker every
// 200 ms and the caller's side times its arrival. `run` is the run's own directory below `dir`.
Result runGbp(const std::string& dir, const std::string& run, int lineNumber, const std::string& file,
              size_t size, long rate, double noise, bool chat) {
  const std::string runDir = dir + run + "/";
  std::filesystem::remove(runDir + "DL/" + file);
  linesim::Options options;
  options.bitRate = rate;
  options.corruptionRate = noise;
  linesim::LineSimulator sim(linesim::EndKind::pty, linesim::EndKind::pty, options);
  Result result;
  if (!sim.ok()) return result;
  const int doorSide = open(sim.slavePath(0).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int callerSide = open(sim.slavePath(1).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  sim.start();

  test::PosixDoor d(doorSide, int32_t(rate));
  d.door.config.tempDir = runDir;
  d.door.session.lineNumber = int16_t(lineNumber);
  d.door.session.localView = true;
  d.door.settings.downloadAllowed = true;
  openComm(d.door);
  chooseTransferBlocks(d.door);
  std::ofstream(runDir + "GBDOWNLD." + std::to_string(lineNumber)) << file << "\r\n" << dir << "AREA/\r\n0 \r\n0 \r\n0 \r\n";

  std::atomic<bool> stop{false};
  std::mutex markMutex;
  std::map<int, Clock::time_point> marksSent;
  std::thread caller([&] {
    gbterm::Receiver r;
    gbterm::ReceiverOptions o;
    o.downloadDir = runDir + "DL";
    gbterm::openReceiver(r, o);
    std::string buffer(65536, '\0'), screen;
    const auto origin = Clock::now();
    while (!stop) {
      struct pollfd p {callerSide, POLLIN, 0};
      poll(&p, 1, 20);
      gbterm::ReceiverOutput out;
      const int64_t ms = int64_t(secondsSince(origin) * 1000);
      ssize_t n = (p.revents & POLLIN) ? read(callerSide, buffer.data(), buffer.size()) : 0;
      if (n > 0) gbterm::feedReceiver(r, std::string_view(buffer.data(), size_t(n)), ms, out);
      gbterm::tickReceiver(r, ms, out);
      if (!out.toDoor.empty()) (void)!write(callerSide, out.toDoor.data(), out.toDoor.size());
      screen += out.toScreen;
      for (size_t at; (at = screen.find("<@")) != std::string::npos;) {
        const size_t end = screen.find("@>", at);
        if (end == std::string::npos) break;
        const int id = std::atoi(screen.c_str() + at + 2);
        screen.erase(0, end + 2);
        std::lock_guard<std::mutex> lock(markMutex);
        auto it = marksSent.find(id);
        if (it != marksSent.end())
          result.latencyMs.push_back(secondsSince(it->second) * 1000);
      }
      if (screen.size() > 64) screen.erase(0, screen.size() - 64);
    }
    gbterm::closeReceiver(r);
  });

  // The caller's program answers the door's hello; the transfer starts as the selection
  // starts it.
  sendString(d.door, "-#GBP#-\b\b\b\b\b\b\b");
  const auto connectBy = Clock::now() + std::chrono::seconds(10);
  while (!d.door.transfer.gbpConnected && Clock::now() < connectBy) {
    if (readCallerKey(d.door).empty()) idle(d.door);
  }
  TransferState& t = d.door.transfer;
  t.fileCount = 1;
  t.currentFileNumber = 1;
  t.startNextFile = t.frameArrived = t.downloading = true;
  const auto start = Clock::now();
  auto nextMark = start + std::chrono::milliseconds(200);
  int mark = 0;
  const double limit = 60 + 3.0 * double(size) / (double(rate) / 10.0);
  while (t.downloading && secondsSince(start) < limit) {
    if (chat && Clock::now() >= nextMark) {
      {
        std::lock_guard<std::mutex> lock(markMutex);
        marksSent[++mark] = Clock::now();
      }
      sendString(d.door, "<@" + std::to_string(mark) + "@>");
      nextMark += std::chrono::milliseconds(200);
    }
    if (readCallerKey(d.door).empty()) idle(d.door);
  }
  result.seconds = secondsSince(start);
  result.badBlocks = t.badCrcCount;
  result.timeOuts = t.timeoutCount;
  stop = true;
  caller.join();
  closeComm(d.door);
  result.line = sim.stats();
  sim.stop();
  close(doorSide);
  close(callerSide);
  std::error_code ec;
  if (!t.downloading && std::filesystem::file_size(runDir + "DL/" + file, ec) == size &&
      sameFile(dir + "AREA/" + file, runDir + "DL/" + file))
    result.efficiency = double(size) / (double(rate) / 10.0 * result.seconds);
  return result;
}

// Everything the child needs is made before the fork: other threads of this process may
// hold the allocator's lock at that moment. The line is not made the program's controlling
// terminal: a session leader's exit would hang it up under bytes not yet relayed.
pid_t runOn(const std::string& slave, const std::string& cwd, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0 || chdir(cwd.c_str()) != 0) _exit(126);
  dup2(fd, 0);
  dup2(fd, 1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  execvp(args[0], args.data());
  _exit(127);
}

Result runZmodem(const std::string& dir, const std::string& file, size_t size, long rate, double noise) {
  Result result;
  std::filesystem::remove(dir + "RZ/" + file);
  linesim::Options options;
  options.bitRate = rate;
  options.corruptionRate = noise;
  linesim::LineSimulator sim(linesim::EndKind::pty, linesim::EndKind::pty, options);
  if (!sim.ok()) return result;
  sim.start();
  const auto start = Clock::now();
  pid_t rz = runOn(sim.slavePath(1), dir + "RZ", {"rz", "-q", "-y", "-b"});
  pid_t sz = runOn(sim.slavePath(0), dir + "AREA", {"sz", "-q", "-b", file});
  // The transfer is over when sz has its answer to the end of the session and exits; rz
  // then waits for sz's "OO", which a pseudo terminal may throw away (sz flushes its line
  // after writing it, and a pseudo terminal has no output queue to drain first), costing rz
  // up to 30 seconds no real line would. rz is given that time to finish, uncounted.
  const double limit = 60 + 3.0 * double(size) / (double(rate) / 10.0);
  bool szDone = false, rzDone = false;
  int szStatus = -1;
  while (!(szDone && rzDone) && secondsSince(start) < limit + (szDone ? 40 : 0)) {
    bool reaped = false;
    if (!szDone && waitpid(sz, &szStatus, WNOHANG) == sz) {
      szDone = reaped = true;
      result.seconds = secondsSince(start);
      result.line = sim.stats();
    }
    if (!rzDone && waitpid(rz, nullptr, WNOHANG) == rz) rzDone = reaped = true;
    if (!reaped) usleep(2000);
  }
  if (!szDone) result.seconds = secondsSince(start);
  for (auto [pid, done] : {std::pair{sz, szDone}, std::pair{rz, rzDone}})
    if (!done) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  sim.stop();
  std::error_code ec;
  if (szDone && WIFEXITED(szStatus) && WEXITSTATUS(szStatus) == 0 &&
      std::filesystem::file_size(dir + "RZ/" + file, ec) == size &&
      sameFile(dir + "AREA/" + file, dir + "RZ/" + file))
    result.efficiency = double(size) / (double(rate) / 10.0 * result.seconds);
  return result;
}

// The sending side's wire standing idle: seconds in how many gaps, the longest gap; and the
// wire time the simulator made up after waking late.
std::string idleText(const Result& r) {
  if (r.efficiency < 0) return "-";
  char b[96];
  std::snprintf(b, sizeof b, "%.1f s / %llu / %.0f ms (+%.1f s)", double(r.line.idleNs[0]) / 1e9,
                (unsigned long long)r.line.gaps[0], double(r.line.longestGapNs[0]) / 1e6,
                double(r.line.caughtUpNs[0]) / 1e9);
  return b;
}

std::string percent(double e) {
  if (e < 0) return "failed";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f%%", e * 100);
  return b;
}

std::string withSeconds(const Result& r) {
  if (r.efficiency < 0) return percent(r.efficiency);
  char b[32];
  std::snprintf(b, sizeof b, " (%.0f s)", r.seconds);
  return percent(r.efficiency) + b;
}

}  // namespace

int main(int argc, char** argv) {
  size_t size = 1024 * 1024;
  std::vector<long> rates = {9600, 38400, 115200};
  double noise = 1e-5;
  bool clean = true, noisy = true, gbp = true, zmodem = true, chat = true, together = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const std::string value = argv[i + 1];
    if (arg == "--size") size = size_t(std::atol(value.c_str()));
    else if (arg == "--noise") noise = std::atof(value.c_str());
    else if (arg == "--lines") {
      clean = value.find("clean") != std::string::npos;
      noisy = value.find("noisy") != std::string::npos;
    } else if (arg == "--zmodem") zmodem = value != "no";
    else if (arg == "--gbp") gbp = value != "no";
    else if (arg == "--chat") chat = value != "no";
    else if (arg == "--together") together = value != "no";
    else if (arg == "--rates") {
      rates.clear();
      std::stringstream list(value);
      for (std::string r; std::getline(list, r, ',');) rates.push_back(std::atol(r.c_str()));
    }
  }
  const std::string dir = workDir();
  const std::string file = "BENCH.BIN";
  {
    std::mt19937 g(42);
    std::string data(size, '\0');
    for (char& c : data) c = char(g());
    std::ofstream(dir + "AREA/" + file, std::ios::binary) << data;
  }
  const bool haveSz = zmodem && std::system("command -v sz >/dev/null 2>&1") == 0;
  std::printf("GBP and ZModem, %zu random bytes through the line simulator (10 bits a byte)%s\n", size,
              together ? "; a row's transfers run at the same time, each on a line of its own" : "");
  std::printf("| Line | Noise | GBP | ZModem (lrzsz) | GBP with chat text every 200 ms | chat text delay "
              "during GBP (median / 99th pct) | GBP resends: bad block / time-out | sender's line "
              "idle, GBP / ZModem: seconds / gaps / longest (+ made up) | load before, after |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  std::vector<double> noises;
  if (clean) noises.push_back(0.0);
  if (noisy) noises.push_back(noise);
  for (long rate : rates)
    for (double n : noises) {
      double loadBefore[3] = {0, 0, 0};
      getloadavg(loadBefore, 3);
      Result g, z, c;
      std::vector<std::function<void()>> runs;
      if (gbp) runs.push_back([&] { g = runGbp(dir, "GBP", 1, file, size, rate, n, false); });
      if (haveSz) runs.push_back([&] { z = runZmodem(dir, file, size, rate, n); });
      if (chat) runs.push_back([&] { c = runGbp(dir, "CHAT", 2, file, size, rate, n, true); });
      if (together) {
        std::vector<std::thread> threads;
        for (auto& r : runs) threads.emplace_back(r);
        for (std::thread& th : threads) th.join();
      } else {
        for (auto& r : runs) r();
      }
      double loadAfter[3] = {0, 0, 0};
      getloadavg(loadAfter, 3);
      std::sort(c.latencyMs.begin(), c.latencyMs.end());
      std::string latency = "-";
      if (!c.latencyMs.empty()) {
        char b[64];
        std::snprintf(b, sizeof b, "%.0f ms / %.0f ms", c.latencyMs[c.latencyMs.size() / 2],
                      c.latencyMs[std::min(c.latencyMs.size() - 1, c.latencyMs.size() * 99 / 100)]);
        latency = b;
      }
      char noiseText[32];
      std::snprintf(noiseText, sizeof noiseText, n == 0 ? "clean" : "%g a byte", n);
      const std::string zText = haveSz ? withSeconds(z) : (zmodem ? "sz not installed" : "-");
      std::printf("| %ld bit/s | %s | %s | %s | %s | %s | %d / %d | %s / %s | %.1f, %.1f |\n", rate,
                  noiseText, gbp ? withSeconds(g).c_str() : "-", zText.c_str(),
                  chat ? withSeconds(c).c_str() : "-", latency.c_str(), int(g.badBlocks + c.badBlocks),
                  int(g.timeOuts + c.timeOuts), idleText(g).c_str(), idleText(z).c_str(),
                  loadBefore[0], loadAfter[0]);
      std::fflush(stdout);
    }
  std::filesystem::remove_all(dir);
  return 0;
}
