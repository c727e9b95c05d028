// Throughput of sendString through the line simulator: a door (FOSSIL on a pseudo terminal
// or a socket, internal on a pseudo terminal) sends screen-sized texts; a reader on the
// simulator's other end takes them. Measured from the first send to the last byte read.
//
//   bench_line_throughput
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "door/serial/line.hpp"
#include "door/serial/output.hpp"
#include "door/session/idle.hpp"
#include "tests/support/posix_door.hpp"
#include "tools/linesim/linesim.hpp"

using namespace gabbler;

namespace {

enum class Mode { fossilPty, fossilSocket, internalPty };

const char* nameOf(Mode m) {
  switch (m) {
    case Mode::fossilPty: return "FOSSIL, pseudo terminal";
    case Mode::fossilSocket: return "FOSSIL, socket";
    default: return "internal, GABBLER_COM1";
  }
}

// Bytes a second delivered, or -1 when the run failed.
double measure(Mode mode, long bitRate, size_t total) {
  linesim::Options options;
  options.bitRate = bitRate;
  linesim::LineSimulator sim(mode == Mode::fossilSocket ? linesim::EndKind::socket
                                                        : linesim::EndKind::pty,
                             linesim::EndKind::pty, options);
  if (!sim.ok()) return -1;
  int doorSide = -1;
  if (mode == Mode::fossilSocket) doorSide = sim.takeSocket(0);
  else if (mode == Mode::fossilPty) doorSide = open(sim.slavePath(0).c_str(), O_RDWR | O_NOCTTY);
  int callerSide = open(sim.slavePath(1).c_str(), O_RDWR | O_NOCTTY);
  sim.start();

  test::PosixDoor d(doorSide, bitRate ? int32_t(bitRate) : 115200);
  if (mode == Mode::internalPty) d.environment.values["GABBLER_COM1"] = sim.slavePath(0);
  openComm(d.door);

  std::atomic<size_t> received{0};
  std::thread reader([&] {
    char buffer[65536];
    while (received < total) {
      struct pollfd p {callerSide, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) break;
      ssize_t n = read(callerSide, buffer, sizeof buffer);
      if (n <= 0) break;
      received += size_t(n);
    }
  });

  // Screen output: lines of 79 characters and CR LF, sent 2 KB at a time.
  std::string line(81, 'x');
  line[79] = '\r';
  line[80] = '\n';
  std::string chunk;
  while (chunk.size() < 2048) chunk += line;
  auto start = std::chrono::steady_clock::now();
  for (size_t sent = 0; sent < total; sent += chunk.size())
    sendString(d.door, total - sent < chunk.size() ? chunk.substr(0, total - sent) : chunk);
  // The door goes on idling, as its session loop would, while the rest leaves.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (received < total && std::chrono::steady_clock::now() < giveUp) idle(d.door);
  reader.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  closeComm(d.door);
  sim.stop();
  if (doorSide >= 0) close(doorSide);
  close(callerSide);
  return received == total ? double(total) / seconds : -1;
}

}  // namespace

int main() {
  std::printf("sendString throughput through the line simulator (10 bits a byte)\n");
  for (long rate : {115200L, 0L}) {
    size_t total = rate ? 64 * 1024 : 64 * 1024 * 1024;
    for (Mode mode : {Mode::fossilPty, Mode::fossilSocket, Mode::internalPty}) {
      double bytesPerSecond = measure(mode, rate, total);
      if (bytesPerSecond < 0) {
        std::printf("  %-8s %-26s failed\n", rate ? "115200" : "no limit", nameOf(mode));
        continue;
      }
      if (rate)
        std::printf("  115200 bit/s  %-26s %9.0f bytes/s (%.1f%% of the line's %ld)\n",
                    nameOf(mode), bytesPerSecond, 100.0 * bytesPerSecond / (rate / 10.0),
                    rate / 10);
      else
        std::printf("  unlimited     %-26s %9.1f MB/s\n", nameOf(mode), bytesPerSecond / 1e6);
    }
  }
  return 0;
}
