/*
 * Reads and updates a file of fixed 101-byte records in which record 0 is a header with the
 * owner's name. checkTagFile settles ownership and sets tagCount; while that is at least 1,
 * searchFiles takes its names from taggedNames instead of the typed text, and untagFile empties a
 * single entry. Each of them opens the file by its path and closes it again, so only the count in
 * the transfer state links the calls.
 */
#include "door/download/tag_file.hpp"

#include <algorithm>
#include <limits>

#include "common/text.hpp"
#include "door/download/download_paths.hpp"
#include "door/screen/status.hpp"
#include "door/session/log.hpp"
#include "platform/files.hpp"

namespace gabbler {

using namespace platform;

namespace {

// A record's name: its length byte (limited to the field) and characters.
std::string recordName(const uint8_t* record) {
  // The length byte can say up to 255; the limit keeps the copy within the 12 characters of the
  // field.
  const size_t length = std::min<size_t>(record[0], tagNameWidth);
  return std::string(reinterpret_cast<const char*>(record + 1), length);
}

// A record naming a file: its length below 13, a "." in the name, and no way out of the
// areas.
bool usableRecord(const uint8_t* record) {
  const std::string name = recordName(record);
  // Tests the raw length byte: a 200 is refused although recordName would cut it to 12 characters.
  // A record emptied by untagFile fails as well, having no ".".
  return record[0] < 13 && name.find('.') != std::string::npos && nameStaysInArea(name);
}

// Reads the tagged records one after the other (from record 1) until `each` gives false;
// the tag count bounds a file of any size.
template <class Each>
void forEachTagRecord(Files& files, Handle h, Each each) {
  uint8_t record[tagRecordSize];
  // Record n starts at byte n * 101, so starting at 1 skips the header. The bound equals the
  // largest value tagCount is given.
  for (int64_t n = 1; n <= std::numeric_limits<int16_t>::max(); ++n) {
    size_t got = 0;
    if (files.read(h, n * int64_t(tagRecordSize), record, sizeof record, got) != dosError::none ||
        got < sizeof record)
      return;
    if (!each(n, record)) return;
  }
}

}  // namespace

std::string tagFilePath(Door& door) {
  return door.os.files->resolve(withSlash(door.config.tagFileDir) + "BBSTAGFL." +
                                decimal(door.session.lineNumber));
}

void checkTagFile(Door& door) {
  Files& files = *door.os.files;
  TransferState& t = door.transfer;
  // Cleared first, so that every early return below means nothing is tagged.
  t.tagCount = 0;
  const std::string path = tagFilePath(door);
  if (!files.fileExists(path)) return;
  Handle h = noHandle;
  if (files.open(path, Access::readWrite, Share::denyWrite, openExisting, h) != dosError::none)
    return;
  uint8_t header[tagRecordSize];
  size_t got = 0;
  // The header is taken off and a partial record at the end is not counted: 505 bytes give 4
  // records, an empty file -1.
  const int64_t records = files.size(h) / int64_t(tagRecordSize) - 1;
  if (files.read(h, 0, header, sizeof header, got) != dosError::none || got < sizeof header ||
      records < 1) {
    // No header or no records: nothing tagged, and nothing to judge the owner by.
    files.close(h);
    return;
  }
  const size_t ownerLength = std::min<size_t>(header[tagOwnerOffset], tagOwnerWidth);
  const std::string owner(reinterpret_cast<const char*>(header + tagOwnerOffset + 1), ownerLength);
  // The comparison is exact, including upper and lower case.
  if (owner != door.session.fullName) {
    files.close(h);
    files.remove(path);
    return;
  }
  std::string mark(1, char(tagTakeOverMark.size()));
  // A length byte of 8 and the 8 characters fill bytes 51 to 59, directly behind the owner field,
  // which ends at byte 50.
  mark += tagTakeOverMark;
  files.write(h, int64_t(tagMarkOffset), mark.data(), mark.size());
  bool named = false;
  forEachTagRecord(files, h, [&](int64_t, const uint8_t* record) {
    // One usable record is enough, so the walk stops at the first.
    named = usableRecord(record);
    return !named;
  });
  files.close(h);
  if (!named) return;
  // Counts all records behind the header, usable or not, so it can be higher than the number of
  // names taggedNames returns.
  t.tagCount = int16_t(std::min<int64_t>(records, std::numeric_limits<int16_t>::max()));
  const bool startsNow = t.gbpConnected || door.session.localMode;
  const std::string text = std::string("Tagfile found, ") +
                           (startsNow ? "autostarting download"
                                      : "will be used after you have started GBP");
  showLocal(door, text);
  showStatus(door, text);
}

std::vector<std::string> taggedNames(Door& door, size_t most) {
  Files& files = *door.os.files;
  std::vector<std::string> names;
  Handle h = noHandle;
  if (files.open(tagFilePath(door), Access::read, Share::denyNone, openExisting, h) !=
      dosError::none)
    return names;
  forEachTagRecord(files, h, [&](int64_t, const uint8_t* record) {
    if (usableRecord(record)) names.push_back(upper(recordName(record)));
    return names.size() < most;
  });
  files.close(h);
  return names;
}

void untagFile(Door& door, const std::string& name) {
  Files& files = *door.os.files;
  Handle h = noHandle;
  if (files.open(tagFilePath(door), Access::readWrite, Share::denyWrite, openExisting, h) !=
      dosError::none)
    return;
  const std::string wanted = upper(name);
  forEachTagRecord(files, h, [&](int64_t n, const uint8_t* record) {
    // The length test keeps an empty name from matching a record that is already emptied.
    if (upper(recordName(record)) != wanted || record[0] == 0) return true;
    // Only the 13 bytes of the name field are rewritten; the record stays in place, so the others
    // keep their positions.
    const std::string empty = std::string(1, '\0') + std::string(tagNameWidth, ' ');
    files.write(h, n * int64_t(tagRecordSize), empty.data(), empty.size());
    // Stops at the first match: a name tagged twice keeps its second record.
    return false;
  });
  files.close(h);
}

}  // namespace gabbler
