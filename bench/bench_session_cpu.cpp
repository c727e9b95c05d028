// CPU use of real door processes with nothing to do: callers sitting in the chat menu (the
// key wait) and callers together in one chat (the typing loop, which polls the others'
// text and events between idle steps). Each door is build/gabbler on its own pseudo
// terminal as a remote caller; CPU time is read from /proc over a measured interval.
// Goal: under 0.5% of one core per door.
//
//   bench_session_cpu [doors in the menu] [doors in the chat] [seconds]   (default 3 3 20)
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/configuration.hpp"
#include "platform/posix_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/caller/caller.hpp"

using namespace gabbler;

namespace {

// The first number in schedstat is the time the process has spent on the CPU, in nanoseconds, so
// 1500000000 gives 1.5. If the file cannot be read the result is 0.0, which looks the same as an
// idle process.
double cpuSeconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  return sched >> ns ? double(ns) / 1e9 : 0.0;
}

// Checks every 10 ms and once more after the last sleep. Only the sleeps count towards `ms`, so a
// slow condition stretches the wait.
bool eventually(const std::function<bool()>& done, int ms = 30000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    poll(nullptr, 0, 10);
  }
  return done();
}

// Counts the filled slots of the file's first record up to the first blank one. Slots are 40
// characters wide and 44 apart, so the sixteenth covers 711 to 750, inside the 755 bytes. The
// record must already be there, since substr throws when it starts past the end.
int membersOfChatA(const test::TempDir& home) {
  const std::string record = home.read("CHATS.CHT").substr(0, 755);
  int n = 0;
  while (n < 16 && record.substr(51 + 44 * size_t(n), 40) != std::string(40, ' ')) ++n;
  return n;
}

// `line` goes into both /N and /L, which keeps the callers distinct. The result is null if the
// program does not start.
std::unique_ptr<caller::Caller> dial(const test::TempDir& home, int line) {
  auto c = std::make_unique<caller::Caller>(24, 80);
  caller::StartOptions o;
  o.program = test::buildPath("gabbler");
  o.args = {"/P1", "/R38400", "/G1", "/N" + std::to_string(line), "/FCaller", "/L" + std::to_string(line),
            "/C100", "/T60"};
  o.env = {{"GABBLER", home.path()}};
  o.workingDir = home.path();
  if (!c->start(o)) return nullptr;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int inMenu = argc > 1 ? std::atoi(argv[1]) : 3;
  const int inChat = argc > 2 ? std::atoi(argv[2]) : 3;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 20;
  const std::string prompt = "[ESC] Exit to BBS";

  test::TempDir home;
  Configuration c = defaultConfiguration(home.path());
  c.bbsName = "Bench BBS";
  c.logFile = home.path() + "GB*N.LOG";
  c.chatCount = c.chatsToSelect = 3;
  c.maxChatters = int16_t(inMenu + inChat + 1);
  platform::PosixFiles files;
  writeConfiguration(files, home.path(), c);
  home.write("CHATS.CHT", "");
  std::filesystem::create_directories(home.path() + "TEMP");
  // Runs after the configuration is written, because setup finds it through GABBLER.
  if (test::runProgram(test::buildPath("gbsetup"), {"/R"}, {{"GABBLER", home.path()}}).exitCode != 0) {
    std::fprintf(stderr, "gbsetup /R failed\n");
    return 1;
  }

  std::vector<std::unique_ptr<caller::Caller>> menu, chat;
  for (int i = 0; i < inMenu + inChat; ++i) {
    auto door = dial(home, i + 1);
    if (!door || !door->waitFor(prompt, 30000)) {
      std::fprintf(stderr, "door %d did not show the chat menu\n", i + 1);
      return 1;
    }
    // The first `inMenu` doors stay at the prompt they have just reached; the later ones go on
    // into chat A.
    if (i < inMenu) {
      menu.push_back(std::move(door));
      continue;
    }
    door->type("A");
    // The first caller to enter is asked for a subject, the others are offered to join.
    if (chat.empty()) {
      if (!door->waitFor("Subject for your chat : ", 30000)) return 1;
      door->type("Bench\r");
    } else {
      if (!door->waitFor("[J] Join", 30000)) return 1;
      door->type("J");
    }
    chat.push_back(std::move(door));
    // The next door dials only once the file shows this member, so it meets a chat that already
    // exists.
    if (!eventually([&] { return membersOfChatA(home) == int(chat.size()); })) {
      std::fprintf(stderr, "door %d did not join the chat\n", i + 1);
      return 1;
    }
  }
  poll(nullptr, 0, 1000);  // settle

  std::vector<double> before;
  // Menu doors come first, then chat doors. The second reading and the report rely on this order.
  for (auto* group : {&menu, &chat})
    for (auto& d : *group) before.push_back(cpuSeconds(d->pid()));
  const auto start = std::chrono::steady_clock::now();
  poll(nullptr, 0, seconds * 1000);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<double> used;
  size_t i = 0;
  for (auto* group : {&menu, &chat})
    for (auto& d : *group) used.push_back(cpuSeconds(d->pid()) - before[i++]);

  // `from` and `count` pick one group out of `used`. Three doors using 0.15 s together over 20 s
  // give 0.25% each. An empty group returns early, before the division by its count.
  auto report = [&](const char* what, size_t from, size_t count) {
    if (count == 0) return;
    double total = 0, max = 0;
    for (size_t k = from; k < from + count; ++k) {
      total += used[k];
      max = std::max(max, used[k]);
    }
    std::printf("  %-28s %zu doors: %.4f%% of one core per door (max %.4f%%)\n", what, count,
                100.0 * total / double(count) / elapsed, 100.0 * max / elapsed);
  };
  std::printf("Idle door processes (/proc/<pid>/schedstat), %.1f s measured\n", elapsed);
  report("waiting in the chat menu:", 0, menu.size());
  report("together in one chat:", menu.size(), chat.size());
  std::printf("  goal: under 0.5%% of one core per door\n");

  // The exit status depends on how the doors end; the CPU goal is only printed.
  int failed = 0;
  for (auto* group : {&menu, &chat})
    for (auto& d : *group) {
      d->hangUp();
      if (d->waitExit(30000) != 0) ++failed;
    }
  if (failed) std::printf("  %d doors did not end with errorlevel 0\n", failed);
  return failed ? 1 : 0;
}
