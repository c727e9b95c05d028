// A sysop at the local console, for in-process tests: every time the program waits for a
// key, the next step of the script checks the screen and types its keys. A program that
// waits when the script is over, or shows something else than a step expects, ends the
// test with the screen in the message.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/idle.hpp"
#include "platform/testing/fake_console.hpp"

namespace gabbler::test {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Keys of a step: runs of plain keys ("abc\r") and extended keys (platform::extendedKey).
using KeyRuns = std::vector<std::string>;

// Inline, so that tables of test cases in other files can use them while being initialised.
namespace keys {
inline const std::string up = platform::extendedKey(platform::scan::up);
inline const std::string down = platform::extendedKey(platform::scan::down);
inline const std::string left = platform::extendedKey(platform::scan::left);
inline const std::string right = platform::extendedKey(platform::scan::right);
inline const std::string home = platform::extendedKey(platform::scan::home);
inline const std::string end = platform::extendedKey(platform::scan::end);
inline const std::string insert = platform::extendedKey(platform::scan::insert);
inline const std::string del = platform::extendedKey(platform::scan::del);
inline const std::string enter = "\r";
inline const std::string escape = "\x1b";
inline const std::string backspace = "\b";
}  // namespace keys

class ScriptedKeys : public platform::Idle {
 public:
  explicit ScriptedKeys(platform::FakeConsole& console) : console_(console) {}

  // The step types `keys` once the screen shows `expect` ("" expects nothing).
  ScriptedKeys& then(const std::string& expect, KeyRuns keys);
  // A step that runs `check` on the screen instead of typing.
  ScriptedKeys& check(std::function<void()> check);

  void wait(int timeoutMs) override;
  bool finished() const { return next_ == steps_.size(); }

 private:
  struct Step {
    std::string expect;
    KeyRuns keys;
    std::function<void()> check;
  };
  platform::FakeConsole& console_;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

// The whole screen as text, one line per row (for messages).
std::string screenText(const platform::Console& console);
// True when `text` appears on some row.
bool screenShows(const platform::Console& console, const std::string& text);

}  // namespace gabbler::test
