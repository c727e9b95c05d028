// gbterm: the user's GBP terminal. Connects to a door, shows the chat on the user's own
// terminal (Avatar and code page 437 turned into ANSI and UTF-8), sends the user's keys,
// and receives the files the user downloads in the chat into its download directory.
//
//   gbterm [--dir DIR] [--tones] [--log FILE] HOST:PORT
//   gbterm [--dir DIR] [--tones] [--log FILE] --line DEVICE
//   gbterm [--dir DIR] [--tones] [--log FILE] -- COMMAND [ARGUMENTS...]
//
// Ctrl-] ends gbterm (ending a GBP session properly first).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/caller/caller.hpp"
#include "tools/gbterm/avatar.hpp"
#include "tools/gbterm/gbp_receiver.hpp"

namespace {

using namespace gabbler;

// This is "]" (0x5d) masked with 0x1f, which is what a terminal sends for the key. Once the
// terminal is raw, Ctrl-C raises no signal and goes to the door as a plain byte, so this key is
// the way out.
constexpr char quitKey = 0x1d;  // Ctrl-]

int usage() {
  std::fprintf(stderr,
               "usage: gbterm [--dir DIR] [--tones] [--log FILE] HOST:PORT\n"
               "       gbterm [--dir DIR] [--tones] [--log FILE] --line DEVICE\n"
               "       gbterm [--dir DIR] [--tones] [--log FILE] -- COMMAND [ARGUMENTS...]\n"
               "Files go into DIR (default: the current directory); Ctrl-] quits.\n");
  return 2;
}

// The steady clock never jumps when the system time is set, so differences between two calls can
// serve as timeouts.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Loops because write may take only part of the bytes. When the descriptor is full it waits for
// room in steps of 100 ms, with no limit on the number of steps; other errors give false, possibly
// after part of the data has gone out. Empty input gives true without writing.
bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      struct pollfd p {fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// A descriptor that is not a terminal fails tcgetattr and is left alone, and then saved is not
// filled in either.
void makeRaw(int fd, termios* saved) {
  termios t {};
  if (tcgetattr(fd, &t) != 0) return;
  if (saved) *saved = t;
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

struct Messages {
  FILE* log = nullptr;
  bool tonesAsText = false;
  void say(const std::string& text) {
    if (text.empty()) return;
    if (log) {
      std::fprintf(log, "%s\n", text.c_str());
      std::fflush(log);
    } else {
      // The user's terminal title: the chat's picture stays as the door drew it.
      writeAll(1, "\x1b]2;gbterm: " + text + "\x07");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  gbterm::ReceiverOptions options;
  Messages messages;
  std::string line, target;
  std::vector<std::string> command;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) options.downloadDir = argv[++i];
    else if (arg == "--tones") messages.tonesAsText = true;
    else if (arg == "--log" && i + 1 < argc) {
      messages.log = std::fopen(argv[++i], "a");
      if (!messages.log) return usage();
    } else if (arg == "--line" && i + 1 < argc) line = argv[++i];
    else if (arg == "--") {
      // The rest of the line belongs to the command, even words that look like gbterm's own
      // options.
      for (++i; i < argc; ++i) command.emplace_back(argv[i]);
    } else if (!arg.empty() && arg[0] != '-' && target.empty()) target = arg;
    else return usage();
  }
  if (line.empty() && target.empty() && command.empty()) return usage();
  // With the signal ignored, writing to a closed line fails with an error instead of killing the
  // process, so writeAll returns false and the loop ends in order.
  signal(SIGPIPE, SIG_IGN);

  gbterm::Receiver receiver;
  if (!gbterm::openReceiver(receiver, options)) {
    std::fprintf(stderr, "gbterm: cannot use the download directory %s: %s\n",
                 options.downloadDir.c_str(), std::strerror(errno));
    return 1;
  }

  caller::Caller connection;
  int fd = -1;
  // When several targets are given, the device wins over the command, and the command over
  // HOST:PORT.
  if (!line.empty()) {
    fd = open(line.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) makeRaw(fd, nullptr);
  } else if (!command.empty()) {
    caller::StartOptions o;
    o.program = command[0];
    o.args.assign(command.begin() + 1, command.end());
    if (connection.start(o)) fd = connection.lineDescriptor();
  } else {
    // The last colon separates the port, so a host may contain colons itself: "::1:23" gives host
    // "::1" and port 23.
    const size_t colon = target.rfind(':');
    if (colon == std::string::npos) return usage();
    if (connection.connectTcp(target.substr(0, colon), std::atoi(target.c_str() + colon + 1)))
      fd = connection.lineDescriptor();
  }
  if (fd < 0) {
    std::fprintf(stderr, "gbterm: cannot connect: %s\n",
                 connection.error().empty() ? std::strerror(errno) : connection.error().c_str());
    return 1;
  }

  termios savedTerminal {};
  // Keys may also come from a pipe or file; then there is no terminal mode to change or restore.
  const bool userTty = isatty(0);
  if (userTty) makeRaw(0, &savedTerminal);

  gbterm::AvatarDecoder decoder;
  bool keysOpen = true, quitting = false;
  int64_t quitAt = 0;
  std::string buffer(16384, '\0');
  while (true) {
    struct pollfd p[2] = {{fd, POLLIN, 0}, {0, short(keysOpen ? POLLIN : 0), 0}};
    // The 200 ms limit keeps the loop turning on a silent line, so that tickReceiver and the quit
    // deadline below still get their turn. After the keys have ended, only the line is polled.
    poll(p, keysOpen ? 2 : 1, 200);
    gbterm::ReceiverOutput out;
    bool lineGone = false;
    // A hangup is read like data: remaining bytes come first, and only end of file or a real error
    // marks the line as gone.
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n > 0)
        gbterm::feedReceiver(receiver, std::string_view(buffer.data(), size_t(n)), nowMs(), out);
      else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        lineGone = true;
    }
    gbterm::tickReceiver(receiver, nowMs(), out);
    if (keysOpen && (p[1].revents & (POLLIN | POLLHUP))) {
      ssize_t n = read(0, buffer.data(), buffer.size());
      if (n <= 0) {
        // The end of the user's input does not end the session; output and downloads go on until
        // the line closes.
        keysOpen = false;
      } else {
        std::string keys(buffer.data(), size_t(n));
        const size_t q = keys.find(quitKey);
        if (q != std::string::npos) {
          // Keys typed before Ctrl-] are still sent, while the key itself and what follows are
          // dropped: "ab", Ctrl-], "cd" sends "ab".
          keys.erase(q);
          quitting = true;
          quitAt = nowMs();
          if (receiver.connected) out.toDoor += gbterm::frame(15, "");
        }
        out.toDoor += keys;
      }
    }
    if (!out.toDoor.empty() && !writeAll(fd, out.toDoor)) lineGone = true;
    std::string screen = gbterm::avatarToAnsi(decoder, out.toScreen);
    for (const auto& [frequency, ticks] : out.tones) {
      if (messages.tonesAsText)
        messages.say("Tone " + std::to_string(frequency) + " Hz, " + std::to_string(ticks) + " ticks");
      else
        screen += "\a";
    }
    if (!screen.empty()) writeAll(1, screen);
    for (const std::string& m : out.messages) messages.say(m);
    // Checked only after the output is written, so the door's last text and messages still reach
    // the user.
    if (lineGone) break;
    // Without a GBP session quitting is immediate. Otherwise the loop keeps feeding the receiver
    // until it clears connected, or gives up after 2 seconds.
    if (quitting && (!receiver.connected || nowMs() - quitAt > 2000)) break;
  }
  if (userTty) tcsetattr(0, TCSANOW, &savedTerminal);
  gbterm::closeReceiver(receiver);
  if (!line.empty()) close(fd);
  if (messages.log) std::fclose(messages.log);
  return 0;
}
