// gblinesim: joins two ends like a modem line of a chosen speed.
//
//   gblinesim [--rate BITS] [--delay MS] [--corrupt RATE] [--seed N]
//             [--a pty|socket] [--b pty|socket] [--exec-a COMMAND] [--exec-b COMMAND]
//
// Without --exec, both ends are pseudo terminals whose slave paths are printed ("A <path>",
// "B <path>"). --exec-a / --exec-b run a command through /bin/sh with that end as its
// standard input and output, in a session of its own whose controlling terminal is the
// end (when it is a pseudo terminal); the simulator ends when those commands have ended.
// Commands on standard input: "drop a", "drop b", "drop" (both), "stats" (bytes each way and
// the wire's idle time between them), "quit".
// SIGUSR1 drops both carriers; SIGINT and SIGTERM end the simulator.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/linesim/linesim.hpp"

namespace {

volatile sig_atomic_t dropSignal = 0;
volatile sig_atomic_t quitSignal = 0;

extern "C" void onDrop(int) { dropSignal = 1; }
extern "C" void onQuit(int) { quitSignal = 1; }

int usage() {
  std::fprintf(stderr,
               "usage: gblinesim [--rate BITS] [--delay MS] [--corrupt RATE] [--seed N]\n"
               "                 [--a pty|socket] [--b pty|socket]\n"
               "                 [--exec-a COMMAND] [--exec-b COMMAND]\n");
  return 2;
}

pid_t runOnEnd(const std::string& command, const std::string& slavePath, int socket) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  int fd = socket;
  if (!slavePath.empty()) {
    fd = open(slavePath.c_str(), O_RDWR);  // first terminal of the new session: controlling
    if (fd >= 0) ioctl(fd, TIOCSCTTY, 0);
  }
  if (fd < 0) _exit(126);
  dup2(fd, 0);
  dup2(fd, 1);
  if (fd > 1) close(fd);
  signal(SIGPIPE, SIG_DFL);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gabbler::linesim;
  Options options;
  EndKind kinds[2] = {EndKind::pty, EndKind::pty};
  std::string commands[2];
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (arg == "--rate") options.bitRate = std::atol(value.c_str());
    else if (arg == "--delay") options.delayMs = std::atoi(value.c_str());
    else if (arg == "--corrupt") options.corruptionRate = std::atof(value.c_str());
    else if (arg == "--seed") options.seed = unsigned(std::atol(value.c_str()));
    else if (arg == "--a" || arg == "--b") {
      if (value != "pty" && value != "socket") return usage();
      kinds[arg == "--b"] = value == "pty" ? EndKind::pty : EndKind::socket;
    } else if (arg == "--exec-a") commands[0] = value;
    else if (arg == "--exec-b") commands[1] = value;
    else return usage();
  }
  for (int end = 0; end < 2; ++end)
    if (kinds[end] == EndKind::socket && commands[end].empty()) {
      std::fprintf(stderr, "gblinesim: a socket end needs --exec-%c\n", "ab"[end]);
      return 2;
    }

  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = onDrop;
  sigaction(SIGUSR1, &action, nullptr);
  action.sa_handler = onQuit;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  LineSimulator sim(kinds[0], kinds[1], options);
  if (!sim.ok()) {
    std::fprintf(stderr, "gblinesim: cannot create the line ends: %s\n", std::strerror(errno));
    return 1;
  }
  std::vector<pid_t> children;
  for (int end = 0; end < 2; ++end) {
    if (!commands[end].empty()) {
      int socket = sim.takeSocket(end);
      children.push_back(runOnEnd(commands[end], sim.slavePath(end), socket));
      if (socket >= 0) close(socket);
    } else {
      std::printf("%c %s\n", "AB"[end], sim.slavePath(end).c_str());
    }
  }
  std::fflush(stdout);
  sim.start();

  std::string pending;
  bool inputOpen = true;
  while (!quitSignal) {
    if (dropSignal) {
      dropSignal = 0;
      sim.dropCarrier(-1);
    }
    if (!children.empty()) {
      for (size_t i = 0; i < children.size();)
        if (waitpid(children[i], nullptr, WNOHANG) == children[i])
          children.erase(children.begin() + long(i));
        else
          ++i;
      if (children.empty()) break;
    }
    struct pollfd p {0, POLLIN, 0};
    if (!inputOpen || poll(&p, 1, 200) <= 0) {
      if (!inputOpen) poll(nullptr, 0, 200);
      continue;
    }
    char buffer[256];
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) {
      inputOpen = false;  // no commands; keep relaying until a signal
      continue;
    }
    pending.append(buffer, size_t(n));
    for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "drop") sim.dropCarrier(-1);
      else if (line == "drop a") sim.dropCarrier(0);
      else if (line == "drop b") sim.dropCarrier(1);
      else if (line == "quit") quitSignal = 1;
      else if (line == "stats") {
        Stats s = sim.stats();
        for (int d = 0; d < 2; ++d)
          std::printf("%s %llu bytes (%llu corrupted), idle %.3f s in %llu gaps (longest %.0f ms)%s",
                      d == 0 ? "A>B" : "B>A", (unsigned long long)s.bytes[d],
                      (unsigned long long)s.corrupted[d], double(s.idleNs[d]) / 1e9,
                      (unsigned long long)s.gaps[d], double(s.longestGapNs[d]) / 1e6,
                      d == 0 ? ", " : "\n");
        std::fflush(stdout);
      } else if (!line.empty()) {
        std::fprintf(stderr, "gblinesim: unknown command: %s\n", line.c_str());
      }
    }
  }
  sim.stop();
  return 0;
}
