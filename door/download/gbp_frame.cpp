#include "door/download/gbp_frame.hpp"

#include "common/text.hpp"
#include "door/screen/status.hpp"
#include "door/serial/output.hpp"
#include "door/session/log.hpp"
#include "platform/clock.hpp"

namespace gabbler {

uint16_t frameCheckValue(std::string_view typeLengthPayload) {
  unsigned sum = 0;
  for (char c : typeLengthPayload) sum += static_cast<unsigned char>(c);
  return static_cast<uint16_t>(sum % 256);
}

std::string encodeFrame(int type, std::string_view payload) {
  if (payload.size() > gbpMaxPayload) payload = payload.substr(0, gbpMaxPayload);
  const size_t n = payload.size();
  std::string frame;
  frame.reserve(n + 6);
  frame += static_cast<char>(gbpFrameStart);
  frame += static_cast<char>(type & 0xff);
  frame += static_cast<char>(n & 0xff);
  frame += static_cast<char>((n >> 8) & 0xff);
  frame.append(payload);
  const uint16_t check = frameCheckValue(std::string_view(frame).substr(1));
  frame += static_cast<char>(check & 0xff);
  frame += static_cast<char>(check >> 8);
  return frame;
}

bool frameWaitsForAnswer(int type) {
  switch (type) {
    case gbpType::sessionAccepted:
    case gbpType::endConfirmed:
    case gbpType::cancelled:
    case gbpType::versionRefused:
    case gbpType::tone:
    case gbpType::macroByte:
      return false;
    default:
      return type >= 0;
  }
}

void rememberFrame(Door& door, int type, std::string_view payload) {
  TransferState& t = door.transfer;
  t.awaitingAnswer = true;
  t.lastFrameType = type;
  t.lastFramePayload.assign(payload);
  t.lastSendTicks = door.os.clock->ticks();  // the answer's time starts now
  t.awaitedResent = false;
  t.quickResends = 0;
  t.awaitedWrittenMark = door.serial.bytesWritten;
}

namespace {

// The resend's message: locally with the time while the sysop does not watch the chat,
// and in the caller's status line.
void reportResend(Door& door, const std::string& text) {
  if (!door.session.localView) {
    const platform::DateTime now = door.os.clock->now();
    printPlainLine(door, text + " " + twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" +
                             twoDigits(now.second));
  }
  showStatus(door, text);
}

}  // namespace

void sendFrame(Door& door, int type, std::string_view payload) {
  if (door.session.localMode) return;
  TransferState& t = door.transfer;
  if (type < 0) {
    if (type == gbpType::resendDamaged)
      reportResend(door, "Bad CRC [#" + decimal(++t.badCrcCount) + "]");
    else
      reportResend(door, "TimeOut [#" + decimal(++t.timeoutCount) + "]");
    const std::string last = t.lastFramePayload;
    sendString(door, encodeFrame(t.lastFrameType, last));
    t.awaitingAnswer = true;
    t.awaitedResent = true;
    return;
  }
  sendString(door, encodeFrame(type, payload));
  // Frames that expect no answer never take the place of one that does: a tone or a
  // hello answer in the middle of a window must not stop its resend.
  if (frameWaitsForAnswer(type)) rememberFrame(door, type, payload);
}

}  // namespace gabbler
