// The timing loop of the small benchmarks: the mean time of one run of `body`.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

namespace gabbler::bench {

inline void measure(const char* what, int rounds, const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) body();
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-54s %9.2f us\n", what, us / rounds);
}

}  // namespace gabbler::bench
