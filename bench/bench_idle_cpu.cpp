// CPU use of idle doors: starts several door processes, each on a FOSSIL line (a pseudo
// terminal it has as its controlling terminal, as under a BBS) with an exchange directory
// to watch, each in the door's key wait (no key, no chat traffic), and reads their CPU time
// from /proc over a measured interval. Goal: under 0.5% of one core per door.
//
//   bench_idle_cpu [doors] [seconds]        (default 6 doors, 20 seconds)
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "platform/signals.hpp"
#include "tests/support/cpu_time.hpp"
#include "tests/support/posix_door.hpp"
#include "tests/support/temp_dir.hpp"

using namespace gabbler;

namespace {

// One idle door: the caller never types.
int runIdleDoor(const char* slavePath, const char* exchangeDir) {
  setsid();
  int fd = open(slavePath, O_RDWR);
  if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) return 10;
  platform::installLineSignals();
  test::PosixDoor d(fd);
  d.door.config.exchangeDir = exchangeDir;
  openComm(d.door);
  if (!d.door.serial.fossilActive) return 11;
  sendString(d.door, "R");
  while (!inputAvailable(d.door) && carrierPresent(d.door)) idle(d.door);
  return readChar(d.door) == "x" ? 0 : 12;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--door") return runIdleDoor(argv[2], argv[3]);
  int doors = argc > 1 ? std::atoi(argv[1]) : 6;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  test::TempDir exchange;

  struct Instance {
    int master;
    pid_t pid;
  };
  std::vector<Instance> instances;
  for (int i = 0; i < doors; ++i) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
      std::perror("pty");
      return 1;
    }
    pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", argv[0], "--door", name, exchange.path().c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    instances.push_back({master, pid});
  }
  for (const Instance& d : instances) {  // each door says it is in its key wait
    struct pollfd p {d.master, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, 20000) != 1 || read(d.master, &c, 1) != 1 || c != 'R') {
      std::fprintf(stderr, "a door did not start\n");
      return 1;
    }
  }
  poll(nullptr, 0, 500);  // settle

  std::vector<test::CpuTime> before;
  for (const Instance& d : instances) before.push_back(test::cpuTimeOf(d.pid));
  auto start = std::chrono::steady_clock::now();
  poll(nullptr, 0, seconds * 1000);
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double statTotal = 0, schedTotal = 0, schedMax = 0;
  for (size_t i = 0; i < instances.size(); ++i) {
    test::CpuTime after = test::cpuTimeOf(instances[i].pid);
    double sched = after.schedSeconds - before[i].schedSeconds;
    statTotal += after.statSeconds - before[i].statSeconds;
    schedTotal += sched;
    if (sched > schedMax) schedMax = sched;
  }

  int failed = 0;
  for (const Instance& d : instances) {  // a key ends each wait
    if (write(d.master, "x", 1) != 1) ++failed;
    int status = 0;
    waitpid(d.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    close(d.master);
  }

  std::printf("Idle doors in a key wait: %d doors, %.1f s measured\n", doors, elapsed);
  std::printf("  CPU per door (utime+stime, /proc/<pid>/stat): %.4f%% of one core\n",
              100.0 * statTotal / doors / elapsed);
  std::printf("  CPU per door (/proc/<pid>/schedstat):         %.4f%% of one core (max %.4f%%)\n",
              100.0 * schedTotal / doors / elapsed, 100.0 * schedMax / elapsed);
  std::printf("  goal: under 0.5%% of one core per door%s\n",
              failed ? "  (some doors did not end cleanly)" : "");
  return failed ? 1 : 0;
}
