#include "setup/exchange_files.hpp"

#include <algorithm>

#include "common/liveness.hpp"
#include "common/text.hpp"
#include "platform/files.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

struct Dimensions {
  int64_t chats;     // C
  int64_t channels;  // N
  int64_t members;   // M, the member slots per chat record
};

// A configuration read from a file is taken as stored; odd values must still give sane,
// non-negative sizes.
Dimensions dimensions(const Configuration& config) {
  Configuration c = config;
  normaliseConfiguration(c);
  return {std::max<int64_t>(c.chatCount, 0), std::max<int64_t>(c.maxChatters, 0),
          std::clamp<int64_t>(c.maxUsersPerChat, 0, 16)};
}

std::string repeated(const std::string& record, int64_t count) {
  std::string out;
  out.reserve(record.size() * size_t(count));
  for (int64_t i = 0; i < count; ++i) out += record;
  return out;
}

}  // namespace

ExchangeFileSize exchangeFileSize(const Configuration& c) {
  const Dimensions d = dimensions(c);
  return {6, d.chats * (44 * d.members + 52) + 315 * d.channels};
}

std::vector<ExchangeFileImage> exchangeFileImages(const Configuration& c) {
  const Dimensions d = dimensions(c);
  return {
      {"CHATS.CHT", std::string(size_t(d.chats * (44 * d.members + 51)), ' ')},
      {"CHATSTXT.CHT", repeated(std::string(2, '\0') + std::string(250, ' '), d.channels)},
      {"PRIVATE.CHT", std::string(size_t(d.channels * 60), ' ')},
      {"NOTIFY.CHT", repeated(std::string{'\0', char(255)}, d.channels)},
      {"CHANNELS.CHT", std::string(size_t(d.channels), '\0')},
      {"LOCKS.CHT", std::string(size_t(d.chats), '!')},
  };
}

std::vector<int> linesInChat(Setup& s) {
  using namespace platform;
  std::vector<int> lines;
  Handle h = noHandle;
  if (s.os.files->open(s.config.exchangeDir + "CHANNELS.CHT", Access::readWrite, Share::denyNone,
                       openExisting | lockOnly, h) != dosError::none)
    return lines;
  uint8_t marks[livenessChannels] = {};
  size_t got = 0;
  if (s.os.files->read(h, 0, marks, sizeof marks, got) != dosError::none) got = 0;
  for (int c = 1; c <= livenessChannels; ++c) {
    if (s.os.files->testLock(h, livenessOffset(c), 1) != dosError::lockViolation) continue;
    // The byte names the line (255 for line 0); a held channel beyond the table (a file
    // cut short) still counts as in use.
    const int mark = size_t(c) <= got ? marks[c - 1] : 0;
    const int line = mark == 255 ? 0 : mark;
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  s.os.files->close(h);
  std::sort(lines.begin(), lines.end());
  return lines;
}

void testExchangeFilesFree(Setup& s) {
  using namespace platform;
  const std::string& dir = s.config.exchangeDir;
  printMessage(s, std::string(1, bullet) + " Checking whether the .CHT files are in use by chatters!");
  if (!s.os.files->fileExists(dir + "NOTIFY.CHT")) {
    printMessage(s, std::string(1, bullet) + " No .CHT files yet, will be generated");
    return;
  }
  // Every door in a chat holds the liveness lock of its channel; a door that died left
  // its marks behind but no lock, and regenerating clears those.
  const std::vector<int> lines = linesInChat(s);
  if (!lines.empty()) {
    std::string named;
    for (int line : lines) named += (named.empty() ? "" : ", ") + decimal(line);
    printMessage(s, std::string(1, bullet) + " Somebody is chatting on BBS line " + named +
                        ", the CHT Files stay as they are");
    endSetup(1);
  }
  // A door keeps both open while its caller is in a chat; an exclusive open fails then.
  bool failed = false;
  for (const char* name : {"NOTIFY.CHT", "CHATSTXT.CHT"}) {
    Handle h = noHandle;
    const int err = s.os.files->open(dir + name, Access::read, Share::denyAll, openExisting, h);
    if (err == 0) {
      s.os.files->close(h);
    } else if (err != dosError::fileNotFound) {  // a missing file is simply made anew
      printMessage(s, std::string(1, bullet) + " Error opening " + dir + name);
      failed = true;
    }
  }
  if (failed) {
    printMessage(s, std::string(1, bullet) + " Somebody is chatting, couldn't exclusively open CHT Files");
    endSetup(1);
  }
  printMessage(s, std::string(1, bullet) + " Everything alright, no chatters present.");
}

void generateExchangeFiles(Setup& s) {
  using namespace platform;
  const std::string& dir = s.config.exchangeDir;
  testExchangeFilesFree(s);
  const int64_t needed = exchangeFileSize(s.config).bytes;
  printMessage(s, "> Bytes needed for .CHT files : " + decimal(needed));
  const int64_t available = s.os.files->freeSpace(dir);
  if (available < 0) {
    printMessage(s, "! Error requesting free space for " + dir);
    endSetup(1);
  }
  printMessage(s, "> Bytes available in " + dir + " : " + decimal(available));
  if (needed > available) {
    printMessage(s, "! Not enough room to store .CHT files in " + dir);
    endSetup(1);
  }
  for (const ExchangeFileImage& file : exchangeFileImages(s.config)) {
    const std::string path = dir + file.name;
    printMessage(s, std::string(1, bullet) + " Writing " + path);
    // Overwritten in place, never shortened; deny-all so that a door starting meanwhile
    // cannot see a half-written file.
    Handle h = noHandle;
    int err = s.os.files->open(path, Access::write, Share::denyAll, createFile, h);
    if (err == 0) {
      err = s.os.files->write(h, 0, file.bytes.data(), file.bytes.size());
      s.os.files->close(h);
      // A partly written exchange file must never be used: remove it, so that a door
      // fails to open it instead of reading short records.
      if (err != 0) s.os.files->remove(path);
    }
    if (err != 0) {
      printMessage(s, std::string(1, bullet) + " Unable to write " + path);
      endSetup(1);
    }
  }
}

}  // namespace gabbler
