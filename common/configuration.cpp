/*
 * Turns the settings into the GABBLER.DAT image and back, and holds the acceptance rules of its
 * two readers. Both directions run the same four visitors: Encoder appends to the image, Decoder
 * consumes it at a shared offset. A write normalises a copy, encodes it and replaces the file
 * whole. Each reader first splits off the two header lines, then decodes into a scratch
 * Configuration that reaches the caller only when the whole layout was there.
 */
#include "common/configuration.hpp"

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/replace_file.hpp"

namespace gabbler {

namespace {

// The binary and text items in file order. One list serves the writer and the reader,
// so the two can never disagree about the layout.
template <class C, class F>
void visitBlockA(C& c, F&& f) {
  // The member's type sets its width on disk: 30 int16 items and 6 int32 items make 84 bytes.
  // Moving an item or changing its type shifts everything after it, and since the items carry no
  // keys the reader could not notice.
  f(c.maxChatters);
  f(c.inactivityTimeout);
  f(c.scrollPercent);
  f(c.chatCount);
  f(c.screenLines);
  f(c.maxUsersPerChat);
  f(c.bbsType);
  f(c.separatorChar);
  f(c.chatsToSelect);
  f(c.logMode);
  f(c.levelPrivateOneLiner);
  f(c.sysopLevel);
  f(c.pagingAllowed);
  f(c.downloadAllowed);
  f(c.levelSaveMessage);
  f(c.messageWritingAllowed);
  f(c.checkFileFlags);
  f(c.useKbRatio);
  f(c.macrosEnabled);
  f(c.useFileRatio);
  f(c.messageBaseType);
  f(c.messageArea);
  f(c.flashLockLeds);
  f(c.levelAskUsers);
  f(c.useHandles);
  f(c.charZone1Below);
  f(c.charZone1Above);
  f(c.charZone2Below);
  f(c.charZone2Above);
  f(c.holidayMode);
  f(c.raVersion);
  f(c.quickTypeBuffer);
  f(c.pageShellEnabled);
  f(c.levelPrivateChat);
  f(c.levelForceUsers);
  f(c.multiColor);
}

template <class C, class F>
void visitLines40(C& c, F&& f) {
  f(c.pageShellCommand);
  f(c.userDoesText);
  f(c.holidayMessage);
  f(c.sysopName);
  f(c.forceShellCommand);
  f(c.tagFileDir);
  f(c.filesControlPath);
  f(c.semaphoreDir);
  f(c.exchangeDir);
  f(c.logFile);
  f(c.bbsName);
  f(c.pageTunePath);
  f(c.messageBasePath);
  f(c.tempDir);
  f(c.defaultSubject);
}

template <class C, class F>
void visitBlockB(C& c, F&& f) {
  f(c.tuneMaxSeconds);
  f(c.maxPagesPerUser);
  f(c.spyMode);
}

template <class C, class F>
void visitLines58(C& c, F&& f) {
  f(c.copyDrives);
  f(c.bannerShellCommand);
  f(c.spyDir);
  f(c.statsDir);
}

// Overload resolution on the member's type picks the width, so the visitors name no sizes. Text
// must hold no CR of its own, because the reader ends a line at the first one.
struct Encoder {
  std::string& out;
  void operator()(int16_t v) const { appendI16(out, v); }
  void operator()(int32_t v) const { appendI32(out, v); }
  void operator()(const std::string& s) const {
    out += s;
    out += "\r\n";
  }
};

// `ok` is sticky: after the first item that does not fit, later calls return at once and leave
// their members as they were. That lets the four visitors run one after another with a single test
// at the end.
struct Decoder {
  const std::string& image;
  size_t& pos;
  bool& ok;
  bool take(size_t n) {
    // An item may end exactly at the end of the image: with 100 bytes, two at offset 98 fit, four
    // at 97 do not.
    if (!ok || pos + n > image.size()) {
      ok = false;
      return false;
    }
    return true;
  }
  void operator()(int16_t& v) {
    if (!take(2)) return;
    v = getI16(reinterpret_cast<const uint8_t*>(image.data()) + pos);
    pos += 2;
  }
  void operator()(int32_t& v) {
    if (!take(4)) return;
    v = getI32(reinterpret_cast<const uint8_t*>(image.data()) + pos);
    pos += 4;
  }
  void operator()(std::string& s) {
    if (!ok) return;
    if (!readConfigurationLine(image, pos, s)) ok = false;
  }
};

// The times have no line end and are cut out again in steps of five bytes, so the width must be
// exact.
std::string time5(const std::string& t) { return padText(t, 5); }

}  // namespace

// Members not set here keep the initialisers of the struct. `homeDir` is joined without a
// separator: "/gb/" gives "/gb/TEMP/".
Configuration defaultConfiguration(const std::string& homeDir) {
  Configuration c;
  c.pageShellCommand = "aplay -q *S";
  c.forceShellCommand = homeDir + "gabbler /P*P /N*N /#A *M";
  c.tagFileDir = homeDir + "BBS/BBSTAGFL/";
  c.filesControlPath = homeDir + "GBFILES.CTL";
  c.semaphoreDir = homeDir + "BBS/SEMAPHOR/";
  c.exchangeDir = homeDir;
  c.pageTunePath = homeDir + "GABBLER.RAM";
  c.tempDir = homeDir + "TEMP/";
  return c;
}

void normaliseConfiguration(Configuration& c) {
  // The lower limit comes before the copy, so a chatsToSelect of 0 leaves both members at 1.
  if (c.chatsToSelect < 1) c.chatsToSelect = 1;
  c.chatCount = c.chatsToSelect;
  if (c.maxUsersPerChat > 16) c.maxUsersPerChat = 16;
}

// Without a CR, `pos` and `line` stay untouched. For "ab\r\ncd" at 0 the line is "ab" and `pos`
// becomes 4, the start of the next item.
bool readConfigurationLine(const std::string& image, size_t& pos, std::string& line) {
  size_t cr = image.find('\r', pos);
  if (cr == std::string::npos) return false;
  line = image.substr(pos, cr - pos);
  pos = cr + 1;
  if (pos < image.size() && image[pos] == '\n') ++pos;
  return true;
}

std::string encodeConfiguration(const Configuration& c) {
  std::string out;
  Encoder enc{out};
  out += configurationSignature;
  out += "\r\n";
  out += std::to_string(configurationFormat) + " \r\n";
  // Seven days of two five-byte times: the 70 bytes that decodeConfigurationBody asks for before
  // it cuts them out.
  for (const PageHours& day : c.pageHours) {
    out += time5(day.from);
    out += time5(day.until);
  }
  visitBlockA(c, enc);
  visitLines40(c, enc);
  visitBlockB(c, enc);
  visitLines58(c, enc);
  return out;
}

// On `truncated`, the members read before the end have already been overwritten, so callers pass a
// scratch object and drop it.
DecodeResult decodeConfigurationBody(const std::string& image, size_t pos, Configuration& c) {
  bool ok = true;
  // The page hours are cut out directly, not through Decoder, so their length needs its own test
  // here.
  if (pos + 70 > image.size()) return DecodeResult::truncated;
  for (PageHours& day : c.pageHours) {
    day.from = image.substr(pos, 5);
    day.until = image.substr(pos + 5, 5);
    pos += 10;
  }
  Decoder dec{image, pos, ok};
  visitBlockA(c, dec);
  visitLines40(c, dec);
  visitBlockB(c, dec);
  visitLines58(c, dec);
  // A control byte (ESC, CR, NUL, ...) as the line character would reach every caller's
  // terminal as a command: such a value counts as the default line character.
  if (c.separatorChar < 32 || c.separatorChar > 255) c.separatorChar = Configuration{}.separatorChar;
  return ok ? DecodeResult::ok : DecodeResult::truncated;
}

int writeConfiguration(platform::Files& files, const std::string& homeDir, const Configuration& c) {
  using namespace platform;
  // Works on a copy: the limits go into the file while the caller's object keeps its values.
  Configuration normal = c;
  normaliseConfiguration(normal);
  const std::string image = encodeConfiguration(normal);
  return replaceWholeFile(files, homeDir + "GABBLER.DAT", homeDir + "GABBLER.$$$", image);
}

SetupReadResult readConfigurationForSetup(platform::Files& files, const std::string& homeDir,
                                          Configuration& c) {
  using namespace platform;
  // Set before anything can fail, so the caller holds usable defaults on every result but `ok`.
  c = defaultConfiguration(homeDir);
  const std::string path = homeDir + "GABBLER.DAT";
  // An append-open creates an empty file when there is none, as the setup always did.
  Handle h = noHandle;
  if (files.open(path, Access::write, Share::denyNone, createFile | appendOnly, h) == 0)
    files.close(h);
  // Measured after the append-open, so a file created just now, with no bytes, counts as a new
  // configuration.
  if (files.fileSize(path) <= 10) return SetupReadResult::newConfiguration;

  std::string image;
  if (readWholeFile(files, path, image) != 0) return SetupReadResult::unreadable;
  size_t pos = 0;
  std::string line1, line2;
  if (!readConfigurationLine(image, pos, line1) || !readConfigurationLine(image, pos, line2))
    return SetupReadResult::truncated;
  // The setup takes format 24 as well, while the door insists on 25 and on the signature.
  if (numberPrefix(line2) <= 23) return SetupReadResult::tooOld;
  Configuration read = c;
  if (decodeConfigurationBody(image, pos, read) != DecodeResult::ok)
    return SetupReadResult::truncated;
  c = read;
  return SetupReadResult::ok;
}

// `c` is assigned on `ok` alone; the other three results leave it as it was and fill `message`.
DoorReadResult readConfigurationForDoor(platform::Files& files, const std::string& homeDir,
                                        Configuration& c, std::string& message) {
  using namespace platform;
  const std::string path = homeDir + "GABBLER.DAT";
  if (!files.fileExists(path)) {
    message = homeDir + "GABBLER.DAT NOT FOUND, USE GBSETUP";
    return DoorReadResult::notFound;
  }
  std::string image;
  int err = readWholeFile(files, path, image);
  if (err) {
    message = "Error " + std::to_string(err) + " opening " + path;
    return DoorReadResult::cannotOpen;
  }
  const std::string wrong =
      std::string("GABBLER.DAT is incorrect or from wrong GBSETUP, use GBSETUP ") + versionText;
  size_t pos = 0;
  std::string line1, line2;
  // The order matters: the second line starts where the first left `pos`, and the contents are
  // compared once both were read.
  if (!readConfigurationLine(image, pos, line1) || !readConfigurationLine(image, pos, line2) ||
      line1 != configurationSignature || numberPrefix(line2) < minimumDoorFormat) {
    message = wrong;
    return DoorReadResult::notAcceptable;
  }
  Configuration read = defaultConfiguration(homeDir);
  if (decodeConfigurationBody(image, pos, read) != DecodeResult::ok) {
    // A file that ends before its layout does is refused as a whole, never half used.
    message = wrong;
    return DoorReadResult::notAcceptable;
  }
  c = read;
  return DoorReadResult::ok;
}

bool pageTuneIsFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Looking at the last part alone keeps a dot in a directory name from counting: "/t.d/tunes" is
  // a directory, "/t/A.RAM" a file.
  const std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return !endsWith(path, "/") && last.find('.') != std::string::npos;
}

bool pageTuneExists(platform::Files& files, const std::string& path) {
  return pageTuneIsFile(path) ? files.fileExists(path) : files.directoryExists(path);
}

}  // namespace gabbler
