// The BBS's limits file: the first byte picks LIMITS.RA, LIMITS.BBS or LIMITS.CTL (with
// Remote Access's or QuickBBS's rules), the second the caller's level, the third his
// speed and whether the session is local; the rest is the file.
#include "door/download/limits.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  fuzz::FuzzDoor f;
  struct Kind {
    const char* file;
    BbsType type;
    int raVersion;
  };
  const Kind kinds[] = {{"LIMITS.RA", BbsType::remoteAccess, 1},
                        {"LIMITS.BBS", BbsType::superBbs, 0},
                        {"LIMITS.CTL", BbsType::remoteAccess, 0},
                        {"LIMITS.CTL", BbsType::quickBbs, 0}};
  const Kind& kind = kinds[data[0] % 4];
  f.door.config.bbsType = int(kind.type);
  f.door.config.raVersion = kind.raVersion;
  f.door.session.bbsEnvDir = fuzz::home();
  f.door.session.securityLevel = int16_t(data[1]);
  const int32_t speeds[] = {300, 1200, 2400, 9600, 14400, 19200, 38400, 57600, 115200, 0};
  f.door.session.commSpeed = speeds[(data[2] >> 1) % 10];
  f.door.session.localMode = data[2] & 1;
  f.door.settings.downloadAllowed = f.door.settings.useFileRatio = f.door.settings.useKbRatio = true;
  f.put(kind.file, fuzz::bytesOf(data + 3, size - 3));
  f.survive([&] { readDownloadLimits(f.door); });
  return 0;
}
