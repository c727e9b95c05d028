// Real door processes on pseudo terminals sharing one exchange directory, for the
// end-to-end tests and the benchmarks: the installation made by "gbsetup /R", callers
// dialling in on their own lines, and the exchange-file bytes they leave.
#pragma once

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/configuration.hpp"
#include "tests/session_support.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/caller/caller.hpp"
#include "tools/caller/time_scale.hpp"

namespace gabbler::test {

// Waits end on their condition; the limits only matter when something is wrong.
constexpr int lineWaitMs = 30000;

constexpr int chatRecordBytes = 755;  // 16 member slots

// The terminal a caller dials in with ("/G").
namespace terminal {
constexpr int ascii = 0;
constexpr int ansi = 1;
constexpr int avatar = 2;
}  // namespace terminal

// Writes `c` into the program directory and lets "gbsetup /R" make the exchange files, as
// a sysop would; gives the setup's output when it failed, else "".
inline std::string installWithSetup(const TempDir& home, const Configuration& c) {
  install(home, c);
  const RunResult setup = runProgram(buildPath("gbsetup"), {"/R"}, {{"GABBLER", home.path()}});
  return setup.exitCode == 0 ? std::string() : "gbsetup /R failed: " + setup.output;
}

// The configuration of the door tests with `chats` chats and `channels` channels.
inline Configuration lineConfiguration(const TempDir& home, int chats, int channels) {
  Configuration c = testConfiguration(home.path());
  c.chatCount = c.chatsToSelect = int16_t(chats);
  c.maxChatters = int16_t(channels);
  return c;
}

// One caller on his own line.
struct Dial {
  int line = 1;
  std::string first = "Caller";
  std::string last;
  int level = 100;
  int terminal = terminal::ansi;
  int rows = 24;
  std::vector<std::string> extra;  // more switches
};

// The command line of a remote caller at 38400 BPS on COM1 on line `number`, with a
// terminal of `terminal` ("/G") and `rows` lines, 60 minutes left.
inline std::vector<std::string> remoteCallerArgs(int number, const std::string& first,
                                                 const std::string& last, int level = 100,
                                                 int terminal = terminal::ansi, int rows = 24) {
  std::vector<std::string> args = {"/P1", "/R38400", "/G" + std::to_string(terminal),
                                   "/N" + std::to_string(number), "/F" + first,
                                   "/C" + std::to_string(level), "/T60", "/S" + std::to_string(rows)};
  if (!last.empty()) args.push_back("/L" + last);
  return args;
}

// Starts build/gabbler for a remote caller at 38400 BPS on COM1 (the door's line is the
// pseudo terminal); nullptr (with the reason in `error`) when it cannot be started.
inline std::unique_ptr<caller::Caller> dialDoor(const TempDir& home, const Dial& d,
                                                std::string* error = nullptr) {
  auto c = std::make_unique<caller::Caller>(d.rows, 80);
  caller::StartOptions o;
  o.program = buildPath("gabbler");
  o.args = remoteCallerArgs(d.line, d.first, d.last, d.level, d.terminal, d.rows);
  o.args.insert(o.args.end(), d.extra.begin(), d.extra.end());
  o.env = {{"GABBLER", home.path()}};
  o.workingDir = home.path();
  if (!c->start(o)) {
    if (error) *error = c->error();
    return nullptr;
  }
  return c;
}

// Until `done` holds (files other processes write), at most `ms`.
inline bool eventually(const std::function<bool()>& done, int ms = lineWaitMs) {
  for (int waited = 0; waited < caller::scaledMs(ms); waited += 10) {
    if (done()) return true;
    poll(nullptr, 0, 10);
  }
  return done();
}

inline std::string chatRecord(const TempDir& home, int k) {
  return home.read("CHATS.CHT").substr(size_t(k - 1) * chatRecordBytes, chatRecordBytes);
}

// Number of members the record of chat k holds (the list ends at the first free slot).
inline int membersIn(const TempDir& home, int k) {
  const std::string record = chatRecord(home, k);
  int n = 0;
  while (n < 16 && record.substr(51 + 44 * size_t(n), 40) != std::string(40, ' ')) ++n;
  return n;
}

// Several callers at once. Every wait reads all their lines: a door whose caller stops
// reading stalls on its full line (as over a real modem) and would fall behind the chat.
using Callers = std::vector<caller::Caller*>;

// Reads whatever came on any line, waiting at most `ms` for the first byte; true when
// anything came.
inline bool pumpAll(const Callers& callers, int ms) {
  std::vector<pollfd> lines;
  for (caller::Caller* c : callers)
    if (c->connected() && !c->peerClosed()) lines.push_back({c->lineDescriptor(), POLLIN, 0});
  if (lines.empty()) {
    if (ms > 0) poll(nullptr, 0, ms);
    return false;
  }
  if (poll(lines.data(), lines.size(), ms) <= 0) return false;
  bool any = false;
  for (caller::Caller* c : callers) any = c->pump(0) || any;
  return any;
}

// Until `done` holds, at most `timeoutMs`, reading every line meanwhile.
inline bool waitAll(const Callers& callers, const std::function<bool()>& done,
                    int timeoutMs = lineWaitMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(caller::scaledMs(timeoutMs));
  pumpAll(callers, 0);
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Files the doors write change without a byte on any line: look again now and then.
    pumpAll(callers, int(std::min<long long>(left.count(), 20)));
  }
  return true;
}

// Types `keys` on one caller's line, `delayMs` apart, reading every line meanwhile.
inline bool typeAll(const Callers& callers, caller::Caller& typist, std::string_view keys,
                    int delayMs) {
  using Clock = std::chrono::steady_clock;
  for (char key : keys) {
    if (!typist.send(std::string_view(&key, 1))) return false;
    const auto next = Clock::now() + std::chrono::milliseconds(delayMs);
    for (auto now = Clock::now(); now < next; now = Clock::now())
      pumpAll(callers, int(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1);
  }
  pumpAll(callers, 0);
  return true;
}

}  // namespace gabbler::test
