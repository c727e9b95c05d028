// The caller's GBP program as the door reads it: frames (well formed, with a wrong check
// value, or cut short) and line noise between them, while a download runs or none does.
// The input is a script: each step's first byte picks raw bytes or a frame, the next
// bytes its type, length and payload.
#include <filesystem>
#include <string>

#include "door/download/gbp_frame.hpp"
#include "door/download/transfer.hpp"
#include "door/serial/caller_input.hpp"
#include "fuzz/fuzz_door.hpp"
#include "platform/testing/recording_line.hpp"

using namespace gabbler;

namespace {

std::string script(const uint8_t* data, size_t size) {
  std::string bytes;
  size_t at = 0;
  const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    const uint8_t step = next();
    if (step % 4 == 0) {
      for (size_t n = step / 4 % 16; n > 0 && at < size; --n) bytes += char(next());
      continue;
    }
    const int type = next();
    std::string payload;
    for (size_t n = next() % 40; n > 0 && at < size; --n) payload += char(next());
    std::string frame = encodeFrame(type, payload);
    if (step % 4 == 2) frame.back() = char(frame.back() ^ 0x5a);    // damaged on the line
    if (step % 4 == 3) frame.resize(frame.size() - 1 - step / 4 % 4);  // cut short
    bytes += frame;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::FuzzDoor f;
  platform::RecordingLine line;
  Door& door = f.door;
  door.os.line = &line;
  door.session.localMode = false;
  door.session.localView = true;
  door.session.commSpeed = 9600;
  door.session.lineNumber = 1;
  door.config.tempDir = fuzz::home();
  door.settings.downloadAllowed = true;
  chooseTransferBlocks(door);
  if (data[0] & 1) {
    // A download of one file is under way, as the selection hands it over.
    std::error_code ignored;
    std::filesystem::create_directories(fuzz::home() + "AREA", ignored);
    f.put("AREA/FILE.ZIP", std::string(3000 + data[0] * 7, 'x'));
    f.put("GBDOWNLD.1", "FILE.ZIP\r\n" + fuzz::home() + "AREA/\r\n0 \r\n0 \r\n0 \r\n");
    TransferState& t = door.transfer;
    t.fileCount = 1;
    t.currentFileNumber = 1;
    t.startNextFile = t.frameArrived = t.downloading = true;
  }
  line.input = script(data + 1, size - 1);
  f.survive([&] {
    for (int step = 0; step < 100000 && !line.input.empty(); ++step) {
      readCallerKey(door);
      pumpTransfer(door);
      line.sent.clear();
    }
    for (int step = 0; step < 50; ++step) pumpTransfer(door);
  });
  return 0;
}
