// A chat of real door processes for the benchmarks: build/gabbler for every member, each
// a remote ANSI caller on his own pseudo terminal, all in chat A of a fresh installation
// made by "gbsetup /R". The benchmark reads every line all the time, as the callers'
// terminals would.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/door_lines.hpp"
#include "tests/support/process.hpp"

namespace gabbler::bench {

using caller::Caller;
using caller::ScreenModel;

constexpr const char* menuPrompt = "[ESC] Exit to BBS";

struct ChatDoors {
  test::TempDir home;
  std::vector<std::unique_ptr<Caller>> doors;
  test::Callers lines;
  int rows = 24;
  // Callers over TCP: every door behind a socat of its own (as the README's remote callers),
  // with TCP_NODELAY on socat's socket or without it (Nagle's rule, socat's default).
  bool tcp = false;
  bool nodelay = false;
  std::vector<pid_t> relays;

  ~ChatDoors() {
    for (pid_t pid : relays) {
      ::kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

  // Door `d` behind "socat TCP-LISTEN", the caller connected to it.
  std::unique_ptr<Caller> dialTcp(const test::Dial& d, std::string& error) {
    const int port = 20000 + int(getpid() % 2000) * 16 + d.line % 16;
    std::string exec = test::buildPath("gabbler");
    for (const std::string& a : test::remoteCallerArgs(d.line, d.first, d.last, d.level, d.terminal, d.rows))
      exec += " " + a;
    const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr" + (nodelay ? ",nodelay" : "");
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(home.path().c_str()) != 0) _exit(127);
      test::execProgram("/usr/bin/socat", {listen, "EXEC:" + exec + ",pty,setsid,ctty,raw,echo=0"},
                        {{"GABBLER", home.path()}});
    }
    relays.push_back(pid);
    auto c = std::make_unique<Caller>(d.rows, 80);
    for (int tries = 0; tries < 200; ++tries) {
      if (c->connectTcp("127.0.0.1", port)) return c;
      usleep(10000);
    }
    error = c->error();
    return nullptr;
  }

  // Member i's (0-based) name as his window title shows it, and the title's text with the
  // separator after it, which no other title holds.
  static std::string lastName(int i) {
    const std::string number = std::to_string(i + 1);
    return number.size() < 2 ? "0" + number : number;
  }
  static std::string title(int i) { return "LINE " + lastName(i) + "\xC4"; }

  // An installation with room for `channels` members; false with a message on failure.
  bool install(int channels) {
    Configuration c = test::lineConfiguration(home, 3, channels);
    c.bbsName = "Bench BBS";
    const std::string failed = test::installWithSetup(home, c);
    if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
    return failed.empty();
  }

  // `members` callers join chat A one after the other; each join is complete when every
  // member's screen shows the newcomer's window. False with a message on failure.
  bool fill(int members, int screenRows) {
    rows = screenRows;
    for (int i = 0; i < members; ++i) {
      test::Dial d;
      d.line = i + 1;
      d.first = "Line";
      d.last = lastName(i);
      d.rows = rows;
      std::string error;
      auto door = tcp ? dialTcp(d, error) : test::dialDoor(home, d, &error);
      if (!door) return failed("door " + lastName(i) + " did not start: " + error);
      Caller& c = *door;
      doors.push_back(std::move(door));
      lines.push_back(&c);
      if (!waitScreen(c, menuPrompt)) return failed("no chat menu on line " + lastName(i));
      c.send("A");
      if (i == 0) {
        if (!waitScreen(c, "Subject for your chat : ")) return failed("no subject prompt");
        c.send("Bench\r");
      } else {
        if (!waitScreen(c, "[J] Join")) return failed("no join offer on line " + lastName(i));
        c.send("J");
      }
      const bool joined = test::waitAll(lines, [&] {
        if (test::membersIn(home, 1) != i + 1) return false;
        for (Caller* member : lines)
          if (!member->screen().contains(title(i))) return false;
        return true;
      });
      if (!joined) return failed("line " + lastName(i) + " did not join:\n" + lines[0]->screen().dump());
    }
    return true;
  }

  bool waitScreen(Caller& c, const std::string& text) {
    return test::waitAll(lines, [&] { return c.screen().contains(text); });
  }

  // Hangs every line up and gives the doors `graceMs` to leave the chat and end; gives the
  // number that ended with an errorlevel other than 0. Doors still leaving then are
  // stopped: when all lines drop at once, every door wants CHATS.CHT to itself to take
  // its entry out, and those that find it in use try again every 2 seconds, which takes
  // a 16-member chat 12 to 14 seconds.
  int hangUpAll(int graceMs = 3000) {
    for (Caller* c : lines) c->hangUp();
    if (tcp) return 0;  // the relays end with their doors; the destructor reaps them
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    int bad = 0, leaving = 0;
    for (Caller* c : lines) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      const int status = c->waitExit(int(std::max<long long>(left.count(), 0)));
      if (status == caller::stillRunning) {
        ++leaving;
        c->kill(SIGKILL);
        c->waitExit(test::lineWaitMs);
      } else if (status != 0) {
        ++bad;
      }
    }
    if (leaving) std::printf("  (%d doors still leaving the chat %d s after the hang-up were stopped)\n", leaving, graceMs / 1000);
    return bad;
  }

  static bool failed(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
  }
};

}  // namespace gabbler::bench
