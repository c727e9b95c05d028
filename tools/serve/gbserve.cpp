// gbserve: a demo line server. It listens on a TCP port of 127.0.0.1, asks each caller for
// a name, gives him the next free line, writes a DOOR32.SYS for him into a node directory
// of its own and starts the door on his socket, the way a Linux BBS starts a door. When the
// caller drops the connection the door gets SIGHUP, then SIGTERM, then SIGKILL, each after
// a wait. A try-it and test tool, not a BBS: no accounts, no passwords.
//
//   usage: gbserve [--port N] [--door PATH] [--home DIR] [--hangup-wait SECONDS]
//   GABBLER (or --home) names the installation; --port 0 takes any free port.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/telnet.hpp"

namespace {

namespace telnet = gabbler::platform::telnet;

// The socket's number in the door: DOOR32.SYS line 2 names it.
constexpr int doorSocketHandle = 3;

volatile sig_atomic_t stopRequested = 0;
void onStop(int) { stopRequested = 1; }

struct Options {
  int port = 2323;
  std::string door;
  std::string home;
  int hangUpWait = 3;
};

void sendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    sent += size_t(n);
  }
}

// One line typed by the caller (his client echoes it in line mode), printable characters
// only, at most `longest` of them. False when he hangs up or takes too long.
bool askLine(int fd, telnet::State& state, const std::string& prompt, size_t longest,
             std::string& answer) {
  sendAll(fd, prompt);
  answer.clear();
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, 300000);
    if (stopRequested || ready <= 0) return false;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    std::string replies;
    const std::string data = telnet::filterInput(state, std::string_view(buffer, size_t(n)), replies);
    sendAll(fd, replies);
    for (char c : data) {
      if (c == '\r' || c == '\n') return true;
      if ((c == 8 || c == 127) && !answer.empty()) answer.pop_back();
      if (static_cast<unsigned char>(c) >= 32 && c != 127 && answer.size() < longest) answer += c;
    }
  }
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The first free line from 1 on: a lock on <home>LINE<n>.LCK, the one the demo's local
// doors take too. Gives the locked file's descriptor, -1 when all are taken.
int takeLine(const std::string& home, int& line) {
  for (line = 1; line <= 254; ++line) {
    const std::string path = home + "LINE" + std::to_string(line) + ".LCK";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    close(fd);
  }
  return -1;
}

bool writeDoor32(const std::string& path, const std::string& name, int line) {
  // comm type 2 (telnet), the socket's handle, speed, BBS name, user record, real name,
  // alias, security level, minutes left, emulation 1 (ANSI), node.
  const std::string text = "2\r\n" + std::to_string(doorSocketHandle) +
                           "\r\n38400\r\nGabbler demo line server\r\n0\r\n" + name + "\r\n" +
                           name + "\r\n100\r\n60\r\n1\r\n" + std::to_string(line) + "\r\n";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

// Waits up to `seconds` for the door to end; true when it did.
bool waitFor(pid_t door, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    int status = 0;
    const pid_t got = waitpid(door, &status, WNOHANG);
    if (got == door || (got < 0 && errno == ECHILD)) return true;
    usleep(100000);
  }
  return false;
}

// The hang-up sequence of a Linux BBS: SIGHUP, wait, SIGTERM, wait, SIGKILL.
void hangUpDoor(pid_t door, int wait) {
  const int signals[] = {SIGHUP, SIGTERM, SIGKILL};
  for (int signal : signals) {
    if (kill(door, signal) != 0) return;
    std::printf("gbserve: door %d sent %s\n", int(door), strsignal(signal));
    std::fflush(stdout);
    if (waitFor(door, signal == SIGKILL ? 10 : wait)) {
      std::printf("gbserve: door %d ended\n", int(door));
      std::fflush(stdout);
      return;
    }
  }
}

// One caller, in a process of his own: name, line, drop file, door, hang-up.
void serveCaller(int socket, const Options& options) {
  telnet::State state;
  std::string name;
  sendAll(socket, "\r\nGabbler demo line server (try-it tool; no accounts)\r\n");
  do {
    if (!askLine(socket, state, "\r\nYour name: ", 30, name)) return;
    name = trimmed(name);
  } while (name.empty());
  std::string answer;
  if (!askLine(socket, state, "Does your terminal show UTF-8 (most do today)? [Y/n]: ", 3, answer))
    return;
  const bool utf8 = answer.empty() || (answer[0] != 'n' && answer[0] != 'N');
  int line = 0;
  const int lock = takeLine(options.home, line);
  if (lock < 0) {
    sendAll(socket, "Every line is taken, sorry.\r\n");
    return;
  }
  char pattern[] = "/tmp/gbserve-node-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const std::string node = pattern;
  if (!writeDoor32(node + "/DOOR32.SYS", name, line)) return;
  sendAll(socket, "Line " + std::to_string(line) + ", starting Gabbler...\r\n");
  std::printf("gbserve: %s on line %d\n", name.c_str(), line);
  std::fflush(stdout);

  const pid_t door = fork();
  if (door == 0) {
    // A session of its own: no controlling terminal, so the door is headless like under
    // a BBS daemon and never takes the terminal gbserve runs on.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (socket != doorSocketHandle) {
      dup2(socket, doorSocketHandle);  // dup2 clears close-on-exec
    } else {
      fcntl(socket, F_SETFD, 0);
    }
    if (chdir(node.c_str()) != 0) _exit(127);
    setenv("GABBLER", options.home.c_str(), 1);
    unsetenv("GABBLER_SYSOP_CONSOLE");
    // The drop-file directory holds DOOR32.SYS alone, so the door reads it unasked.
    if (utf8)
      execl(options.door.c_str(), options.door.c_str(), "UTF8", static_cast<char*>(nullptr));
    else
      execl(options.door.c_str(), options.door.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the door ends or the caller goes: his side closing shows as POLLRDHUP without
  // taking any byte meant for the door.
  bool dropped = false;
  while (door > 0) {
    int status = 0;
    if (waitpid(door, &status, WNOHANG) == door) {
      std::printf("gbserve: line %d door ended (status %d)\n", line,
                  WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      std::fflush(stdout);
      break;
    }
    struct pollfd p = {socket, POLLRDHUP, 0};
    if (stopRequested || (poll(&p, 1, 200) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))) {
      dropped = true;
      std::printf("gbserve: line %d %s\n", line, stopRequested ? "stopping" : "dropped the connection");
      std::fflush(stdout);
      hangUpDoor(door, options.hangUpWait);
      break;
    }
  }
  if (!dropped) shutdown(socket, SHUT_RDWR);
  close(socket);
  std::filesystem::remove_all(node);
  close(lock);
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--port" && hasValue)
      options.port = std::atoi(argv[++i]);
    else if (a == "--door" && hasValue)
      options.door = argv[++i];
    else if (a == "--home" && hasValue)
      options.home = argv[++i];
    else if (a == "--hangup-wait" && hasValue)
      options.hangUpWait = std::atoi(argv[++i]);
    else
      return false;
  }
  return options.port >= 0 && options.port <= 65535 && options.hangUpWait >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const char* home = std::getenv("GABBLER")) options.home = home;
  // The door beside this program, as the build puts them.
  options.door = (std::filesystem::canonical("/proc/self/exe").parent_path() / "gabbler").string();
  if (!parseOptions(argc, argv, options) || options.home.empty()) {
    std::fprintf(stderr,
                 "usage: gbserve [--port N] [--door PATH] [--home DIR] [--hangup-wait SECONDS]\n"
                 "  GABBLER or --home names the installation\n");
    return 2;
  }
  if (options.home.back() != '/') options.home += '/';
  options.home = std::filesystem::absolute(options.home).string();

  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  struct sockaddr_in address {};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(options.port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0) {
    std::fprintf(stderr, "gbserve: cannot listen on 127.0.0.1:%d: %s\n", options.port,
                 std::strerror(errno));
    return 1;
  }
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("gbserve: listening on 127.0.0.1:%d (telnet 127.0.0.1 %d)\n", ntohs(address.sin_port),
              ntohs(address.sin_port));
  std::fflush(stdout);

  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  struct sigaction reap {};
  reap.sa_handler = SIG_IGN;
  reap.sa_flags = SA_NOCLDWAIT;  // the callers' processes need no waiting for
  sigaction(SIGCHLD, &reap, nullptr);

  while (!stopRequested) {
    const int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;  // EINTR from a stop signal, or a connection gone at once
    const pid_t caller = fork();
    if (caller == 0) {
      close(listener);
      signal(SIGCHLD, SIG_DFL);  // this process waits for its door
      serveCaller(socket, options);
      _exit(0);
    }
    close(socket);
  }
  // Each caller's process hangs his door up on the way out (it got the signal as well when
  // it came from the terminal; from kill it gets it now).
  signal(SIGTERM, SIG_IGN);
  kill(0, SIGTERM);
  return 0;
}
