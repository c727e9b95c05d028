// A record of the BBS's user-online file in each layout (the first byte picks the layout
// and whether handles are used).
#include "door/session/user_online.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const UserOnLineLayout layouts[] = {UserOnLineLayout::remoteAccess1, UserOnLineLayout::remoteAccess2,
                                      UserOnLineLayout::superBbs};
  const UserOnLineLayout layout = layouts[data[0] % 3];
  std::string record(fuzz::bytesOf(data + 1, size - 1));
  record.resize(size_t(userOnLineRecordSize(layout)), '\0');
  const UserOnLine u = decodeUserOnLine(layout, record, data[0] & 4);
  (void)u;
  return 0;
}
