/*
 * Builds the exchange files of a chat system on disk with their initial contents, and sets up door
 * instances that work on them, either inside the test process or in forked children. The record
 * builders return raw bytes whose lengths must add up to the size the files were created with,
 * since records are found by offset alone. Both kinds of door get the same caller description,
 * which reads the door's clock, so the platform has to be in place before it. Forked bodies share
 * nothing in memory with each other, so they meet only through the files and report back through
 * their exit codes.
 */
#include "tests/support/exchange_fixture.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "common/bytes.hpp"

namespace gabbler::test {

using namespace platform;

// Each file is an array of fixed-size records without separators. With 3 chats and 16 slots,
// CHATS.CHT is 3 * (51 + 44 * 16) = 2265 bytes; each channel has 252 bytes of text and 2 of notify
// state. Existing files are truncated.
void createExchangeFiles(const std::string& dir, int chats, int channels, int slots) {
  auto write = [&](const std::string& name, const std::string& content) {
    PosixFiles files;
    Handle h = noHandle;
    files.open(dir + name, Access::write, Share::denyAll, createFile | truncateFile, h);
    files.write(h, 0, content.data(), content.size());
    files.close(h);
  };
  std::string text, notify;
  for (int c = 0; c < channels; ++c) {
    text += std::string(2, '\0') + std::string(250, ' ');
    notify += std::string{'\0', char(255)};
  }
  write("CHATS.CHT", std::string(size_t(chats * (51 + 44 * slots)), ' '));
  write("CHATSTXT.CHT", text);
  write("PRIVATE.CHT", std::string(size_t(channels * 60), ' '));
  write("NOTIFY.CHT", notify);
  write("CHANNELS.CHT", std::string(size_t(channels), '\0'));
  write("LOCKS.CHT", std::string(size_t(chats), '!'));
}

std::string memberSlot(const std::string& first, const std::string& last, int channel,
                       int screenHeight, int lineNumber) {
  uint8_t b[44];
  putText(b, first, 20);
  putText(b + 20, last, 20);
  b[40] = uint8_t(channel);
  b[41] = uint8_t(screenHeight);
  putI16(b + 42, int16_t(lineNumber));
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::string chatHeader(char openFlag, char sysopRequest, char spyFlag, const std::string& start,
                       const std::string& subject) {
  return std::string{openFlag, sysopRequest, spyFlag} + padText(start, 8) + padText(subject, 40);
}

// Chats count from 1, so k = 2 replaces bytes 755 to 1509. The record length is that of 16 slots;
// fewer are filled up with blanks, which mark free slots, and anything beyond is cut off.
void ExchangeFixture::putChat(int k, const std::string& header,
                              const std::vector<std::string>& slots) {
  std::string record = header;
  for (const std::string& slot : slots) record += slot;
  record.resize(755, ' ');
  std::string all = bytes("CHATS.CHT");
  all.replace(size_t(k - 1) * 755, 755, record);
  dir.write("CHATS.CHT", all);
}

// Really sleeps, but 1 to 5 ms whatever was asked, so a wait of 0 still yields and a long one
// stays short.
void SleepIdle::wait(int timeoutMs) { poll(nullptr, 0, std::clamp(timeoutMs, 1, 5)); }

int ScriptedFiles::open(const std::string& path, Access access, Share share, unsigned flags,
                        Handle& handle) {
  const std::string name = path.substr(path.rfind('/') + 1);
  opens.push_back(Open{name, access, share, flags});
  auto failing = failOpens.find(name);
  if (failing != failOpens.end() && failing->second > 0) {
    // Each failure uses up one count, so a value of 2 fails two opens of that name and lets the
    // third through. Failed attempts are in the log too.
    --failing->second;
    handle = noHandle;
    return failError;
  }
  return PosixFiles::open(path, access, share, flags, handle);
}

namespace {

void describeCaller(Door& door, const std::string& dir, int chats, int channels, int lineNumber) {
  door.config.exchangeDir = dir;
  door.config.chatsToSelect = int16_t(chats);
  door.config.chatCount = int16_t(chats);
  door.config.maxChatters = int16_t(channels);
  door.config.maxUsersPerChat = 16;
  door.settings = settingsFromConfiguration(door.config);
  door.session.homeDir = dir;
  door.session.firstName = "John";
  door.session.lastName = "Smith";
  door.session.lineNumber = int16_t(lineNumber);
  door.session.lineText = std::to_string(lineNumber);
  door.session.userScreenLines = 24;
  door.session.securityLevel = 100;
  door.session.logFileName = dir + "GABBLER.LOG";
  door.session.fixedSubject.assign(size_t(chats), "");
  // As the start-up does: the session and its inactivity clock start now.
  door.session.sessionStartTick = door.session.lastActivityTick = door.os.clock->ticks();
}

}  // namespace

ExchangeFixture::ExchangeFixture(int chats, int channels) {
  createExchangeFiles(dir.path(), chats, channels);
  door.os.files = &scripted;
  door.os.idle = &advancing;
  door.os.line = &recording;
  describeCaller(door, dir.path(), chats, channels, 3);
  door.session.localMode = false;
  door.session.terminalMode = TerminalMode::ascii;
}

ChildDoor::ChildDoor(const std::string& dir, int chats, int channels, int lineNumber) {
  door.os = makeDoorPlatform(&clock, &files, &console, &line, nullptr, &idle, nullptr, nullptr);
  door.config = defaultConfiguration(dir);
  describeCaller(door, dir, chats, channels, lineNumber);
}

std::vector<int> runTogether(int count, const std::function<int(int)>& body) {
  int gate[2];
  std::vector<int> codes(size_t(count), -1);
  if (pipe(gate) != 0) return codes;
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      // The read below ends only when no write end is left open, so each child has to drop its
      // inherited copy or none would start.
      close(gate[1]);
      char c;
      ssize_t ignored = ::read(gate[0], &c, 1);  // returns when the parent closes the gate
      (void)ignored;
      int code = 125;
      try {
        code = body(i);
      } catch (...) {
      }
      // Leaves without running the exit handlers and stream flushes inherited from the parent.
      _exit(code);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  for (int i = 0; i < count; ++i) {
    int status = 0;
    waitpid(children[size_t(i)], &status, 0);
    codes[size_t(i)] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return codes;
}

}  // namespace gabbler::test
