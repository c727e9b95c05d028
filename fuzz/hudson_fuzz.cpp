// The Hudson message base's MSGINFO.BBS (the rest of the base empty): a message appended.
#include "door/msgbase/hudson.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoor f;
  f.put("MSGINFO.BBS", fuzz::bytesOf(data, size));
  for (const char* name : {"MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS", "MSGHDR.BBS"}) f.put(name, "");
  HudsonMessage m;
  m.to = "Sysop";
  m.from = "John Smith";
  m.subject = "Chat";
  m.board = size > 0 ? data[0] % 200 + 1 : 1;
  m.when = platform::DateTime{2026, 3, 7, 21, 14, 9, 6};
  m.lines = {"hello", "there"};
  appendHudsonMessage(f.files, fuzz::home(), m, [](const std::string&) {});
  return 0;
}
