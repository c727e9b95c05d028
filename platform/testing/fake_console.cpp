/*
 * Hands out the queued keys in the order they were typed, one per call, and an empty string when
 * none waits.
 */
#include "platform/testing/fake_console.hpp"

namespace gabbler::platform {

std::string FakeConsole::readKey() {
  if (keys_.empty()) return {};
  std::string k = keys_.front();
  keys_.pop_front();
  return k;
}

void FakeConsole::type(std::string_view keys) {
  for (char c : keys) keys_.push_back(std::string(1, c));
}

void FakeConsole::typeExtended(uint8_t scanCode) { keys_.push_back(extendedKey(scanCode)); }

}  // namespace gabbler::platform
