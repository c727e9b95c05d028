// GBSTAT.DAT: read as the viewer reads it, and a session added to it as the door does.
#include "common/statistics_file.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoor f;
  const std::string path = fuzz::home() + "GBSTAT.DAT";
  f.put("GBSTAT.DAT", fuzz::bytesOf(data, size));
  StatisticsYear year;
  readStatistics(f.files, path, year);
  platform::Handle h = platform::noHandle;
  if (f.files.open(path, platform::Access::readWrite, platform::Share::denyAll, platform::openExisting, h) == 0) {
    SessionFigures session;
    session.minutes = size > 0 ? data[0] : 0;
    addSessionToFile(f.files, h, size > 1 ? data[1] % 14 : 1, session);
    f.files.close(h);
  }
  return 0;
}
