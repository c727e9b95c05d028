// GABBLER.DAT: every setting of the system. The setup writes it; the setup and the
// door read it. Text lines (CR LF ended) and raw little-endian binary runs in one fixed
// order, no keys, no checksum.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace gabbler {

namespace platform {
class Files;
}

constexpr const char* configurationSignature = "Gabbler (C) 1994";
constexpr int configurationFormat = 25;
constexpr int minimumDoorFormat = 25;
constexpr const char* versionText = "V2.51";

struct PageHours {
  std::string from = "09:00";   // always five characters on disk
  std::string until = "22:00";
};

struct Configuration {
  // Binary block A
  std::array<PageHours, 7> pageHours{};  // Sunday first
  int16_t maxChatters = 20;
  int16_t inactivityTimeout = 300;
  int16_t scrollPercent = 70;
  int16_t chatCount = 2;
  int16_t screenLines = 24;
  int16_t maxUsersPerChat = 16;
  int16_t bbsType = 0;
  int16_t separatorChar = 196;
  int16_t chatsToSelect = 2;
  int16_t logMode = 1;
  int32_t levelPrivateOneLiner = 0;
  int32_t sysopLevel = 64000;
  int16_t pagingAllowed = 0;
  int16_t downloadAllowed = 0;
  int32_t levelSaveMessage = 0;
  int16_t messageWritingAllowed = 0;
  int16_t checkFileFlags = 0;
  int16_t useKbRatio = 0;
  int16_t macrosEnabled = 0;
  int16_t useFileRatio = 0;
  int16_t messageBaseType = 0;
  int16_t messageArea = 0;
  int16_t flashLockLeds = 0;
  int32_t levelAskUsers = 0;
  int16_t useHandles = 0;
  int16_t charZone1Below = 0;
  int16_t charZone1Above = 0;
  int16_t charZone2Below = 0;
  int16_t charZone2Above = 0;
  int16_t holidayMode = 0;
  int16_t raVersion = 0;
  int16_t quickTypeBuffer = 5;
  int16_t pageShellEnabled = 0;
  int32_t levelPrivateChat = 0;
  int32_t levelForceUsers = 64000;
  int16_t multiColor = 0;

  // Text lines 40 to 54
  std::string pageShellCommand;
  std::string userDoesText = "Gabbler";
  std::string holidayMessage = "I am on VACATION, try again next week!";
  std::string sysopName;
  std::string forceShellCommand;
  std::string tagFileDir;
  std::string filesControlPath;
  std::string semaphoreDir;
  std::string exchangeDir;
  std::string logFile = "RA.LOG";
  std::string bbsName;
  std::string pageTunePath;
  std::string messageBasePath;
  std::string tempDir;
  std::string defaultSubject = "Oops, forgot to type a subject";

  // Binary block B
  int16_t tuneMaxSeconds = 0;
  int16_t maxPagesPerUser = 9;
  int16_t spyMode = 0;

  // Text lines 58 to 61
  std::string copyDrives;
  std::string bannerShellCommand;
  std::string spyDir;
  std::string statsDir;

  bool operator==(const Configuration&) const = default;
};

inline bool operator==(const PageHours& a, const PageHours& b) {
  return a.from == b.from && a.until == b.until;
}

// The defaults, with every directory placed under the program directory `homeDir`
// (which ends in "/").
Configuration defaultConfiguration(const std::string& homeDir);

// chatsToSelect >= 1, chatCount = chatsToSelect, maxUsersPerChat <= 16: done before every
// write and before sizes are computed.
void normaliseConfiguration(Configuration& c);

// The file image of a configuration (the exact bytes written).
std::string encodeConfiguration(const Configuration& c);

// Result of decoding a file image.
enum class DecodeResult { ok, truncated };
// Decodes everything after the two header lines. `pos` is the offset of block A.
DecodeResult decodeConfigurationBody(const std::string& image, size_t pos, Configuration& c);
// Reads one CR-ended line from `image` at `pos` (an LF right after the CR is consumed).
// Gives false when the image ends before the CR.
bool readConfigurationLine(const std::string& image, size_t& pos, std::string& line);

// Writes homeDir + "GABBLER.DAT" through a temporary file and a rename, so a reader never
// sees a half-written configuration. Gives 0 or a DOS error number.
int writeConfiguration(platform::Files& files, const std::string& homeDir, const Configuration& c);

// The setup's reader. `truncated`: the file ends before its layout does; `unreadable`:
// it cannot be read at all.
enum class SetupReadResult { ok, newConfiguration, tooOld, truncated, unreadable };
SetupReadResult readConfigurationForSetup(platform::Files& files, const std::string& homeDir,
                                          Configuration& c);

// The door's reader (acceptance test). On failure `message` holds the text for fatalError.
enum class DoorReadResult { ok, notFound, cannotOpen, notAcceptable };
// The page tune is there: a path ending in "/" is a directory of tunes; otherwise a name with
// a dot in its last part is one tune file, anything else a directory.
bool pageTuneExists(platform::Files& files, const std::string& path);
// The same rule without the look: true when the path names one tune file.
bool pageTuneIsFile(const std::string& path);

DoorReadResult readConfigurationForDoor(platform::Files& files, const std::string& homeDir,
                                        Configuration& c, std::string& message);

// The BBS software of bbsType (other values: none of these).
enum class BbsType : int {
  remoteAccess = 1,
  maximus = 2,
  opus = 3,
  superBbs = 4,
  quickBbs = 5,
};

inline bool isBbs(const Configuration& c, BbsType type) { return c.bbsType == int(type); }
// The two that keep a user-activity file, a tag file and lists of the users on other lines.
inline bool remoteAccessOrSuperBbs(const Configuration& c) {
  return isBbs(c, BbsType::remoteAccess) || isBbs(c, BbsType::superBbs);
}

}  // namespace gabbler
