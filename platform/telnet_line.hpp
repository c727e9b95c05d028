// A line that speaks telnet over another line (a socket): the client's commands never
// reach the door, 0xFF goes out doubled, and the answers to the client's negotiations go
// out on their own.
#pragma once

#include <memory>
#include <string>

#include "platform/line.hpp"
#include "platform/telnet.hpp"

namespace gabbler::platform {

class TelnetLine : public Line {
 public:
  // Sends the greeting (echo, suppress go-ahead, binary, window size) at once.
  explicit TelnetLine(std::unique_ptr<Line> inner);

  bool carrier() override;
  size_t available() override;
  size_t read(char* buffer, size_t max) override;
  size_t write(const char* data, size_t count) override;
  bool outputEmpty() override;
  bool outputQueueVisible() override { return inner_->outputQueueVisible(); }
  void purgeInput() override;
  void purgeOutput() override;
  void setDtr(bool on) override;
  int pollDescriptor() const override { return inner_->pollDescriptor(); }
  int outputDescriptor() const override { return inner_->outputDescriptor(); }
  void setFlowControl(bool sendXon, bool receiveXon, bool ctsRts) override {
    inner_->setFlowControl(sendXon, receiveXon, ctsRts);
  }
  void release() override { inner_->release(); }
  bool windowSize(int& columns, int& rows) override;
  bool awaitingWindowSize() override;

 private:
  void pull();
  void flush();

  std::unique_ptr<Line> inner_;
  telnet::State state_;
  std::string in_;   // data for the door
  std::string out_;  // bytes for the client the socket has not taken yet
};

}  // namespace gabbler::platform
