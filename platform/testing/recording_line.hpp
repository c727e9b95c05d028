#pragma once

#include <cstddef>
#include <string>

#include "platform/line.hpp"

namespace gabbler::platform {

// Tests: records what is sent, hands out queued input, carrier under test control.
// `accept` limits how many bytes one write takes (a stalled line accepts 0).
class RecordingLine : public Line {
 public:
  std::string sent;
  std::string input;
  bool carrierOn = true;
  bool dtr = true;
  int dtrDrops = 0;  // hang-ups: DTR dropped
  size_t accept = size_t(-1);
  size_t pendingOutput = 0;  // what outputEmpty reports as still queued
  bool released = false;
  bool queueVisible = true;  // what outputQueueVisible reports
  bool carrier() override { return carrierOn; }
  size_t available() override { return input.size(); }
  size_t read(char* buffer, size_t max) override {
    size_t n = input.size() < max ? input.size() : max;
    input.copy(buffer, n);
    input.erase(0, n);
    return n;
  }
  size_t write(const char* data, size_t count) override {
    size_t n = count < accept ? count : accept;
    sent.append(data, n);
    return n;
  }
  bool outputEmpty() override { return pendingOutput == 0; }
  bool outputQueueVisible() override { return queueVisible; }
  void purgeInput() override { input.clear(); }
  void purgeOutput() override { pendingOutput = 0; }
  void setDtr(bool on) override {
    if (dtr && !on) ++dtrDrops;
    dtr = on;
  }
  int pollDescriptor() const override { return -1; }
  void release() override { released = true; }
};

}  // namespace gabbler::platform
