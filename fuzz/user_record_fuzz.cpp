// The BBS's user record in each layout (the first byte picks it), read and written back.
#include "door/session/user_record.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  struct Layout {
    int bbsType, raVersion;
    bool timeItems;
  };
  const Layout layouts[] = {{1, 0, false}, {1, 1, false}, {2, 0, false}, {3, 0, false},
                            {4, 0, false}, {4, 0, true},  {5, 0, false}};
  // The remainder keeps the index inside the table for every byte value: with seven layouts, byte
  // 9 picks index 2, the {2, 0, false} entry.
  const Layout& l = layouts[data[0] % (sizeof layouts / sizeof *layouts)];
  fuzz::FuzzDoor f;
  f.door.config.bbsType = int16_t(l.bbsType);
  f.door.config.raVersion = int16_t(l.raVersion);
  SessionState& s = f.door.session;
  s.exitInfoDir = fuzz::home();
  s.lineText = "7";
  s.commPort = 1;
  s.commSpeed = 2400;
  s.localMode = false;
  if (l.timeItems) s.timeLeft = 1800;
  // The "7" given here matches lineText, so the name the file is stored under is built from the
  // same line text the session carries.
  f.put(userRecordName(l.bbsType, "7"), fuzz::bytesOf(data + 1, size - 1));
  f.survive([&] {
    std::string nameText;
    // Write-back runs only after a successful read, and a DoorExit from either call ends just this
    // input.
    if (readBbsUserRecord(f.door, nameText)) writeBackUserRecord(f.door);
  });
  return 0;
}
