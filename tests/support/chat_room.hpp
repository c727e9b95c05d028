// Several door instances in one process, in one chat on shared exchange files in a
// temporary directory, each with its own line and the screen its caller sees. The room
// runs what the session loop runs: entering, typing into the own window and the writer,
// text and event polls, rebuilds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/configuration.hpp"
#include "door/chat/chat_entry.hpp"
#include "door/context.hpp"
#include "door/exchange/chat_record.hpp"
#include "door/exchange/events.hpp"
#include "door/exchange/text_flow.hpp"
#include "door/screen/terminal.hpp"
#include "door/screen/windows.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/environment.hpp"
#include "platform/line.hpp"
#include "platform/posix_files.hpp"
#include "platform/shell.hpp"
#include "platform/speaker.hpp"
#include "platform/testing/fake_clock.hpp"
#include "platform/testing/fake_console.hpp"
#include "platform/testing/fake_environment.hpp"
#include "platform/testing/fake_shell.hpp"
#include "platform/testing/recording_line.hpp"
#include "platform/testing/recording_speaker.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/caller/screen_model.hpp"

namespace gabbler::test {

namespace terminal {
constexpr int ascii = 0;
constexpr int ansi = 1;
constexpr int avatar = 2;
}  // namespace terminal

// One caller's door instance and his terminal.
struct ChatMember {
  platform::PosixFiles files;
  platform::FakeConsole console;
  platform::RecordingLine line;
  platform::FakeEnvironment environment;
  platform::FakeShell shell;
  platform::RecordingSpeaker speaker;
  AdvancingIdle idle;
  Door door;
  caller::ScreenModel screen;
  size_t shown = 0;

  ChatMember(platform::FakeClock& clock, const std::string& dir, const std::string& first,
             const std::string& last, int lineNumber, int terminalMode, int screenLines)
      : console(std::max(25, screenLines + 1), 80), idle(clock), screen(screenLines, 80) {
    door.os = makeDoorPlatform(&clock, &files, &console, &line, &environment, &idle, &shell,
                               &speaker);
    Configuration& c = door.config;
    c = defaultConfiguration(dir);
    c.exchangeDir = dir;
    c.tempDir = dir;
    c.chatCount = c.chatsToSelect = 3;
    c.maxChatters = 16;
    c.maxUsersPerChat = 16;
    door.settings = settingsFromConfiguration(c);
    SessionState& s = door.session;
    s.homeDir = dir;
    s.sysopConsole = true;  // the fake console stands for the sysop's own keyboard
    s.logFileName = dir + "GABBLER" + std::to_string(lineNumber) + ".LOG";
    s.firstName = first;
    s.lastName = last;
    s.lineNumber = int16_t(lineNumber);
    s.lineText = std::to_string(lineNumber);
    s.userScreenLines = int16_t(screenLines);
    s.localRows = int16_t(console.rows());
    s.localMode = false;
    s.terminalMode = TerminalMode(terminalMode);
    s.securityLevel = 100;
    s.timeLeft = 3600;
    s.sessionStartTick = s.lastActivityTick = clock.ticks();
    s.fixedSubject.assign(3, "");
    announceTerminalMode(door);
    sizeMemberTable(door);
  }
  // The files a door keeps open for its stay in a chat close when a door process ends; a
  // member of the room closes them itself (through its own files: a test may have put a
  // wrapper in door.os that is gone by now), so a long run of rooms keeps nothing open.
  ~ChatMember() {
    for (platform::Handle* h : {&door.exchange.chatText, &door.exchange.notifyFile, &door.exchange.livenessFile})
      if (*h != platform::noHandle) files.close(*h);
  }
  ChatMember(const ChatMember&) = delete;
  ChatMember& operator=(const ChatMember&) = delete;

  // What the caller's terminal shows now.
  const caller::ScreenModel& view() {
    screen.feed(std::string_view(line.sent).substr(shown));
    shown = line.sent.size();
    return screen;
  }
  // The local screen's row text, columns 1 to 79.
  std::string localRow(int row) const { return console.rowText(row).substr(0, 79); }

  int own() const { return door.chat.memberCount; }
  const MemberEntry& window(int w) const { return door.chat.members[size_t(w - 1)]; }

  // One key typed in the chat, as the session loop hands it on.
  void key(int c) {
    putChar(door, own(), c);
    writeTypedChar(door, std::string(1, char(c)));
  }
  void type(std::string_view text) {
    for (char c : text) key(uint8_t(c));
  }
};

struct ChatRoom {
  TempDir dir;
  platform::FakeClock clock{platform::DateTime{2026, 3, 7, 21, 14, 9, 6}};
  std::vector<std::unique_ptr<ChatMember>> members;

  explicit ChatRoom(int channels = 16) { createExchangeFiles(dir.path(), 3, channels); }

  ChatMember& operator[](size_t i) { return *members[i]; }

  // A caller enters chat A as the chat cycle does it: entry, own text record emptied,
  // windows laid out, the arrival told, the chat screen drawn.
  ChatMember& join(const std::string& first, const std::string& last, int lineNumber,
                   int terminalMode, int screenLines = 24) {
    members.push_back(std::make_unique<ChatMember>(clock, dir.path(), first, last, lineNumber,
                                                   terminalMode, screenLines));
    ChatMember& m = *members.back();
    Door& door = m.door;
    door.session.directChat = 1;  // a creator gets a subject without being asked
    door.exchange.currentChat = 1;
    if (enterChat(door) != EnterResult::entered) return m;
    resetOwnText(door);
    layoutWindows(door);
    broadcastEvent(door, door.session.securityLevel >= door.config.sysopLevel ? event::sysopArrived
                         : asciiMode(door.terminal)                           ? event::asciiArrived
                                                                              : event::arrived);
    door.session.inChat = true;
    redrawScreen(door);
    return m;
  }

  // A member leaves (the exchange side), the others rebuild.
  void leave(size_t i) {
    departChat(members[i]->door);
    settle();
  }

  // Event polls (at most every 22 ticks) and rebuilds until every member has taken his
  // events.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      clock.advanceTicks(23);
      for (auto& m : members) {
        if (m->door.exchange.ownChannel == 0) continue;
        pollEvents(m->door);
        if (m->door.windows.layoutChanged) rebuildWindows(m->door);
      }
    }
  }

  // Idle steps for everyone (the writers flush) and then text polls until every member has
  // read what the others wrote; quiet members are read about every 36 ticks.
  void deliver() {
    for (auto& m : members)
      if (m->door.exchange.ownChannel != 0) flushTypedText(m->door);
    for (int poll = 0; poll < 60; ++poll)
      for (auto& m : members)
        if (m->door.exchange.ownChannel != 0) pollOnce(*m);
  }

  // One text poll, and the cursor back in the own window as the typing loop puts it.
  static void pollOnce(ChatMember& m) {
    pollText(m.door);
    if (m.door.windows.cursorWindow != m.own()) placeOwnCursor(m.door);
  }
};

// Ann (line 1) and Bob (line 2) in chat A, each having seen the other arrive.
struct AnnAndBob {
  ChatRoom room;
  ChatMember& ann;
  ChatMember& bob;
  explicit AnnAndBob(int annTerminal = terminal::ansi, int bobTerminal = terminal::ansi)
      : ann(room.join("Ann", "Archer", 1, annTerminal)),
        bob(room.join("Bob", "Brown", 2, bobTerminal)) {
    room.settle();
  }
};

}  // namespace gabbler::test
