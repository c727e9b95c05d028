#include "platform/telnet_line.hpp"

namespace gabbler::platform {

namespace {

// The door's bytes are taken into the outgoing buffer up to this much; beyond it the
// door waits for the socket like on any other line.
constexpr size_t outLimit = 8192;
constexpr size_t inLimit = 4096;

}  // namespace

TelnetLine::TelnetLine(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {
  out_ = telnet::greeting(state_);
  flush();
}

void TelnetLine::flush() {
  while (!out_.empty()) {
    const size_t n = inner_->write(out_.data(), out_.size());
    if (n == 0) return;
    out_.erase(0, n);
  }
}

void TelnetLine::pull() {
  flush();
  // A flood of commands gives no data: read on while the socket has bytes, a bounded amount.
  for (int rounds = 0; in_.size() < inLimit && rounds < 16; ++rounds) {
    char buffer[4096];
    const size_t n = inner_->read(buffer, sizeof buffer);
    if (n == 0) break;
    std::string replies;
    in_ += telnet::filterInput(state_, std::string_view(buffer, n), replies);
    out_ += replies;
    if (!in_.empty()) break;
  }
  flush();
}

bool TelnetLine::carrier() {
  flush();
  return inner_->carrier();
}

size_t TelnetLine::available() {
  if (in_.empty()) pull();
  return in_.size();
}

size_t TelnetLine::read(char* buffer, size_t max) {
  if (in_.empty()) pull();
  const size_t n = in_.size() < max ? in_.size() : max;
  in_.copy(buffer, n);
  in_.erase(0, n);
  return n;
}

size_t TelnetLine::write(const char* data, size_t count) {
  flush();
  if (out_.size() >= outLimit || count == 0) return 0;
  if (!inner_->carrier()) return 0;
  out_ += telnet::filterOutput(std::string_view(data, count));
  flush();
  return count;
}

bool TelnetLine::outputEmpty() {
  flush();
  return out_.empty() && inner_->outputEmpty();
}

void TelnetLine::purgeInput() {
  // What waits now goes through the filter too, so that a negotiation in it is answered
  // and a command cut in half does not turn into data later.
  in_.clear();
  for (int rounds = 0; rounds < 16 && inner_->available() > 0; ++rounds) {
    pull();
    in_.clear();
  }
}

void TelnetLine::purgeOutput() { inner_->purgeOutput(); }

void TelnetLine::setDtr(bool on) {
  if (!on) flush();
  inner_->setDtr(on);
}

bool TelnetLine::windowSize(int& columns, int& rows) {
  if (!state_.windowSizeKnown) return false;
  columns = state_.columns;
  rows = state_.rows;
  return true;
}

bool TelnetLine::awaitingWindowSize() {
  if (in_.size() < inLimit) pull();
  return !state_.windowSizeKnown && (state_.askedHim[telnet::NAWS] || state_.his[telnet::NAWS]);
}

}  // namespace gabbler::platform
