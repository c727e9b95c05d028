/*
 * Moves two-byte records through exchange.notifyFile and fails while that handle is not open; both
 * reads share one helper, whose defaults stand for a record that is not there.
 */
#include "door/exchange/notify_records.hpp"

#include "door/exchange/exchange_files.hpp"
#include "door/exchange/wake.hpp"

namespace gabbler {

using namespace platform;

namespace {

bool readBytes(Door& door, int channel, uint8_t* bytes, size_t count) {
  // Set before any check, so even a failed readNotifyCode leaves 255 in the caller's code, which
  // does not pass for empty.
  bytes[0] = notifyNotInChat;
  if (count > 1) bytes[1] = 0;
  if (door.exchange.notifyFile == noHandle) return false;
  if (!validChannel(door, channel)) return true;
  uint8_t got[2];
  size_t n = 0;
  if (door.os.files->read(door.exchange.notifyFile, notifyRecordOffset(channel), got, count, n) !=
      dosError::none)
    return false;
  // A short read, even one byte of two, keeps 255, 0.
  if (n == count)
    for (size_t i = 0; i < count; ++i) bytes[i] = got[i];
  return true;
}

}  // namespace

bool readNotify(Door& door, int channel, NotifyRecord& record) {
  uint8_t bytes[2];
  if (!readBytes(door, channel, bytes, 2)) return false;
  record = NotifyRecord{bytes[0], bytes[1]};
  return true;
}

bool readNotifyCode(Door& door, int channel, uint8_t& code) {
  return readBytes(door, channel, &code, 1);
}

bool writeNotify(Door& door, int channel, NotifyRecord record) {
  if (door.exchange.notifyFile == noHandle || !validChannel(door, channel)) return false;
  const uint8_t bytes[2] = {record.code, record.sender};
  if (door.os.files->write(door.exchange.notifyFile, notifyRecordOffset(channel), bytes, 2) !=
      dosError::none)
    return false;
  // Only after the write succeeded, so the woken door can find the event.
  wakeChannel(door, channel);
  return true;
}

bool writeOwnNotifyCode(Door& door, uint8_t code) {
  const int channel = door.exchange.ownChannel;
  if (door.exchange.notifyFile == noHandle || !validChannel(door, channel)) return false;
  // Channel 3 writes offset 4 alone; the sender at 5 stays.
  return door.os.files->write(door.exchange.notifyFile, notifyRecordOffset(channel), &code, 1) ==
         dosError::none;
}

}  // namespace gabbler
