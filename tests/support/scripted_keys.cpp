/*
 * Plays a script from inside the program's own idle step: wait checks the screen for the next step
 * and types its keys into the console, so they are there when wait returns.
 */
#include "tests/support/scripted_keys.hpp"

namespace gabbler::test {

ScriptedKeys& ScriptedKeys::then(const std::string& expect, KeyRuns keys) {
  steps_.push_back({expect, std::move(keys), nullptr});
  return *this;
}

ScriptedKeys& ScriptedKeys::check(std::function<void()> check) {
  steps_.push_back({"", {}, std::move(check)});
  return *this;
}

void ScriptedKeys::wait(int) {
  while (true) {
    if (next_ >= steps_.size())
      throw ScriptError("the program waits for a key after the script ended; screen:\n" +
                        screenText(console_));
    Step& step = steps_[next_++];
    if (!step.expect.empty() && !screenShows(console_, step.expect))
      throw ScriptError("step " + std::to_string(next_) + " expected \"" + step.expect +
                        "\" on the screen:\n" + screenText(console_));
    if (step.check) {
      step.check();
      // A check types nothing, so the same wait goes on to the next step; after a check in last
      // place, that ends in the error for a finished script.
      continue;
    }
    for (const std::string& run : step.keys) {
      if (run.size() == 2 && run[0] == '\0')
        console_.typeExtended(uint8_t(run[1]));
      else
        console_.type(run);
    }
    return;
  }
}

std::string screenText(const platform::Console& console) {
  std::string out;
  for (int r = 1; r <= console.rows(); ++r) out += platform::cp437ToUtf8(console.rowText(r)) + "\n";
  return out;
}

// Rows are searched one at a time, before the conversion screenText applies, so a phrase that
// wraps onto the next row is not found.
bool screenShows(const platform::Console& console, const std::string& text) {
  for (int r = 1; r <= console.rows(); ++r)
    if (console.rowText(r).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace gabbler::test
