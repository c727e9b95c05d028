// CPU time a process has used so far, from /proc, for the benchmarks.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace gabbler::test {

struct CpuTime {
  double statSeconds = 0;   // utime + stime of /proc/<pid>/stat, in clock ticks (10 ms)
  double schedSeconds = 0;  // /proc/<pid>/schedstat: nanoseconds on a CPU
};

inline CpuTime cpuTimeOf(pid_t pid) {
  CpuTime t;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return t;
  // Fields after the command name, which may hold blanks: state is field 3, utime 14,
  // stime 15.
  std::istringstream fields(text.substr(nameEnd + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  t.statSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  if (sched >> ns) t.schedSeconds = double(ns) / 1e9;
  return t;
}

}  // namespace gabbler::test
