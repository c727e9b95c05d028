// The caller's tag file BBSTAGFL.n: checked at entry, its names read for a download, and
// every name untagged again. The first byte picks whether the caller is its owner.
#include <string>

#include "door/download/tag_file.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::FuzzDoor f;
  f.door.config.tagFileDir = fuzz::home();
  f.door.session.lineNumber = 3;
  f.door.session.localMode = data[0] & 1;
  f.door.session.fullName = "JANE DOE";
  std::string file(fuzz::bytesOf(data + 1, size - 1));
  if ((data[0] & 2) && file.size() >= tagOwnerOffset + 9) {
    // The owner field names the caller, so that the records are read and not deleted.
    file.replace(tagOwnerOffset, 9, std::string(1, '\x08') + "JANE DOE");
  }
  f.put("BBSTAGFL.3", file);
  f.survive([&] {
    checkTagFile(f.door);
    for (const std::string& name : taggedNames(f.door, 100)) untagFile(f.door, name);
  });
  return 0;
}
