// A remote caller in process, for the session, menu and input tests: the door runs on an
// ExchangeFixture (real exchange files, fake clock, recorded line). At every idle step
// what the door sent so far is decoded into the caller's screen model and, once the screen
// shows what the next step of the script expects, that step's keys go onto the line. When
// the script is over and the door waits again, the caller hangs up, so every run ends.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/context.hpp"
#include "door/screen/terminal.hpp"
#include "tests/support/exchange_fixture.hpp"
#include "tools/caller/screen_model.hpp"

namespace gabbler::test {

// The chat menu's prompt for the fixture's three chats (Remote Access and SuperBBS add
// the users key).
inline const std::string menuPrompt =
    "Use [A..C] to chat, [V] View Chats, [?] Help, [ESC] Exit to BBS";

struct SessionScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptedSession : ExchangeFixture {
  caller::ScreenModel screen{24, 80};
  bool hangUpWhenDone = true;  // hang up once the script is over and the door waits
  std::function<void()> everyIdle;  // runs first at every idle step (other doors' parts)
  int idleLimit = 200000;      // a door that never waits for the caller again fails

  // A remote caller with the given terminal (1 ANSI, 2 Avatar, 0 ASCII) on line 3.
  explicit ScriptedSession(int terminalMode = 1, int chats = 3, int channels = 4)
      : ExchangeFixture(chats, channels) {
    door.session.terminalMode = TerminalMode(terminalMode);
    announceTerminalMode(door);
    advancing.hook = [this] { onIdle(); };
  }

  // Another member's door already in a chat: his channel byte taken (his line number) and
  // his NotifyRecord empty.
  void seatMember(int channel, int lineNumber) {
    std::string channels = bytes("CHANNELS.CHT");
    channels[size_t(channel - 1)] = char(lineNumber);
    dir.write("CHANNELS.CHT", channels);
    others.hold(channel);
    std::string notify = bytes("NOTIFY.CHT");
    notify[size_t(channel - 1) * 2] = notify[size_t(channel - 1) * 2 + 1] = 0;
    dir.write("NOTIFY.CHT", notify);
  }

  // Once the screen shows `expect` ("" for at once), the caller types `keys`.
  ScriptedSession& then(const std::string& expect, const std::string& keys) {
    steps_.push_back({expect, keys, nullptr});
    return *this;
  }
  // Runs `check` when the door next waits (after the previous step's keys were read).
  ScriptedSession& check(std::function<void()> check) {
    steps_.push_back({"", "", std::move(check)});
    return *this;
  }
  bool finished() const { return next_ == steps_.size(); }

  // Runs `body`; gives the errorlevel when the door ended, -1 when the body returned.
  int run(const std::function<void()>& body) {
    try {
      body();
    } catch (const DoorExit& e) {
      feed();
      return e.errorlevel;
    }
    feed();
    return -1;
  }

  // Decodes what the door sent since the last call.
  void feed() {
    screen.feed(std::string_view(recording.sent).substr(fed_));
    fed_ = recording.sent.size();
  }
  // The bytes sent from now on (for tests that look at one command's output).
  size_t mark() const { return recording.sent.size(); }
  std::string sentSince(size_t from) const { return recording.sent.substr(from); }

 private:
  struct Step {
    std::string expect;
    std::string keys;
    std::function<void()> check;
  };

  void onIdle() {
    if (everyIdle) everyIdle();
    feed();
    if (++idles_ > idleLimit)
      throw SessionScriptError("the door never waited for the caller again; screen:\n" +
                               screen.dump());
    if (!recording.input.empty() || !recording.carrierOn) return;
    while (next_ < steps_.size()) {
      Step& step = steps_[next_];
      if (step.check) {
        ++next_;
        step.check();
        continue;
      }
      if (!step.expect.empty() && !screen.contains(step.expect)) {
        if (++waitedForStep_ > 2000)
          throw SessionScriptError("step " + std::to_string(next_ + 1) + " expected \"" +
                                   step.expect + "\"; screen:\n" + screen.dump());
        return;
      }
      waitedForStep_ = 0;
      ++next_;
      recording.input += step.keys;
      return;
    }
    if (hangUpWhenDone) recording.carrierOn = false;
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  size_t fed_ = 0;
  int idles_ = 0;
  int waitedForStep_ = 0;
};

}  // namespace gabbler::test
