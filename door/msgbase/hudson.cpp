// Appending one message to the Hudson message base.
//
// Everything happens under whole-file locks on all five files, so the BBS and the other
// lines never see a half-written message. The files are written in the order text blocks,
// MSGIDX, MSGTOIDX, MSGHDR and last MSGINFO.BBS: its new counts are what makes the message
// exist, so a failure before that leaves the counts as they were, and the appended records
// are cut off again. Under the locks the order is invisible to everyone else.
#include "door/msgbase/hudson.hpp"

#include <array>

#include "common/bytes.hpp"
#include "common/configuration.hpp"
#include "common/text.hpp"
#include "door/screen/windows.hpp"
#include "door/session/log.hpp"

namespace gabbler {

using namespace platform;

namespace {

enum BaseFile { info, index, toIndex, text, header, fileCount };

const std::array<std::string, fileCount> baseFileNames = {"MSGINFO.BBS", "MSGIDX.BBS",
                                                          "MSGTOIDX.BBS", "MSGTXT.BBS",
                                                          "MSGHDR.BBS"};
const std::array<int64_t, fileCount> recordLengths = {msgInfoLength, msgIdxLength, msgToIdxLength,
                                                      msgTextLength, msgHeaderLength};

// DOS function 5Ch with offset 0 and length FFFFFFFFh: the whole file, however it grows.
constexpr int64_t wholeFile = 0xFFFFFFFFLL;
constexpr int16_t highestNumber = 32767;
constexpr int64_t textBlockLimit = 65536;  // startBlock is a word
constexpr int boards = 200;
constexpr char cr = '\r';

// Where a file's new records go, and what it held there before, to take an append back.
struct AppendPoint {
  int64_t oldSize = 0;
  int64_t position = 0;  // the last whole record's end
  std::string tail;      // a partial record beyond it, overwritten by the append
};

struct OpenBase {
  Files& files;
  std::array<Handle, fileCount> handles;
  std::array<bool, fileCount> locked{};
  explicit OpenBase(Files& f) : files(f) { handles.fill(noHandle); }
};

// Control characters have no place in a header field the BBS shows.
std::string withoutControls(const std::string& s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}

// A string[width] field: length byte and the text; the rest stays as it was (zeros).
void putPascal(uint8_t* p, const std::string& value, size_t width) {
  const std::string v = cut(value, width);
  p[0] = uint8_t(v.size());
  for (size_t i = 0; i < v.size(); ++i) p[1 + i] = uint8_t(v[i]);
}

int readAt(Files& files, Handle h, int64_t position, std::string& out, size_t count) {
  out.assign(count, '\0');
  size_t got = 0;
  const int error = files.read(h, position, out.data(), count, got);
  if (error != dosError::none) return error;
  out.resize(got);
  return got == count ? dosError::none : dosError::readFault;
}

int appendPoint(OpenBase& base, BaseFile f, AppendPoint& point) {
  const int64_t size = base.files.size(base.handles[f]);
  if (size < 0) return dosError::readFault;
  point.oldSize = size;
  point.position = size / recordLengths[f] * recordLengths[f];
  return readAt(base.files, base.handles[f], point.position, point.tail,
                size_t(size - point.position));
}

// Puts a file back to what it held before the append (best effort: nothing more can be done
// when even that fails).
void takeBack(OpenBase& base, BaseFile f, const AppendPoint& point) {
  base.files.setSize(base.handles[f], point.oldSize);
  if (!point.tail.empty())
    base.files.write(base.handles[f], point.position, point.tail.data(), point.tail.size());
}

std::string toIndexRecord(const std::string& to) {
  const std::string name = cut(to, 35);
  return char(name.size()) + padText(name, msgToIdxLength - 1);
}

std::string headerRecord(const HudsonMessage& m, int16_t number, uint16_t startBlock,
                         uint16_t numBlocks) {
  uint8_t p[msgHeaderLength] = {};
  putI16(p + 0, number);
  putU16(p + 8, startBlock);
  putU16(p + 10, numBlocks);
  p[24] = 0x48;  // private, local
  p[26] = uint8_t(m.board);
  putPascal(p + 27, twoDigits(m.when.hour) + ":" + twoDigits(m.when.minute), 5);
  putPascal(p + 33,
            twoDigits(m.when.month) + "-" + twoDigits(m.when.day) + "-" +
                twoDigits(m.when.year % 100),
            8);
  putPascal(p + 42, withoutControls(m.to), 35);
  putPascal(p + 78, withoutControls(m.from), 35);
  putPascal(p + 114, withoutControls(m.subject), 72);
  return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

// The write under the locks. `info` is MSGINFO.BBS as read.
int writeUnderLocks(OpenBase& base, const HudsonMessage& m, const std::string& productVersion) {
  Files& files = base.files;
  const int64_t infoSize = files.size(base.handles[info]);
  std::string oldInfo;
  if (infoSize < 0) return hudsonResult::writeFailed;
  if (infoSize == 0) {
    oldInfo.assign(msgInfoLength, '\0');  // a base nobody wrote to yet
  } else if (infoSize < msgInfoLength) {
    return hudsonResult::baseDamaged;
  } else if (readAt(files, base.handles[info], 0, oldInfo, msgInfoLength) != dosError::none) {
    return hudsonResult::writeFailed;
  }
  if (m.board < 1 || m.board > boards) return hudsonResult::baseDamaged;
  std::string newInfo = oldInfo;
  uint8_t* p = reinterpret_cast<uint8_t*>(newInfo.data());
  const size_t boardOffset = 6 + 2 * size_t(m.board - 1);
  const int16_t high = getI16(p + 2), total = getI16(p + 4), active = getI16(p + boardOffset);
  if (high < 0 || total < 0 || active < 0) return hudsonResult::baseDamaged;
  if (high >= highestNumber || total >= highestNumber || active >= highestNumber)
    return hudsonResult::baseFull;
  const int16_t number = int16_t(high + 1);
  putI16(p + 2, number);
  putI16(p + 4, int16_t(total + 1));
  putI16(p + boardOffset, int16_t(active + 1));

  std::array<AppendPoint, fileCount> points;
  for (BaseFile f : {index, toIndex, text, header})
    if (appendPoint(base, f, points[f]) != dosError::none) return hudsonResult::writeFailed;

  const std::vector<std::string> blocks = messageTextRecords(m.lines, productVersion);
  const int64_t startBlock = points[text].position / msgTextLength;
  if (startBlock + int64_t(blocks.size()) > textBlockLimit) return hudsonResult::baseFull;
  std::string textBytes;
  for (const std::string& b : blocks) textBytes += b;

  std::string indexBytes(msgIdxLength, '\0');
  putI16(reinterpret_cast<uint8_t*>(indexBytes.data()), number);
  indexBytes[2] = char(uint8_t(m.board));

  const std::array<std::pair<BaseFile, std::string>, 4> appends = {{
      {text, textBytes},
      {index, indexBytes},
      {toIndex, toIndexRecord(withoutControls(m.to))},
      {header, headerRecord(m, number, uint16_t(startBlock), uint16_t(blocks.size()))},
  }};
  size_t done = 0;
  int error = dosError::none;
  for (; done < appends.size() && error == dosError::none; ++done) {
    const auto& [f, bytes] = appends[done];
    error = files.write(base.handles[f], points[f].position, bytes.data(), bytes.size());
  }
  if (error == dosError::none) {
    error = files.write(base.handles[info], 0, newInfo.data(), newInfo.size());
    if (error == dosError::none) return hudsonResult::written;
    // Half a record may have gone out: the old one goes back.
    files.setSize(base.handles[info], infoSize);
    if (infoSize > 0) files.write(base.handles[info], 0, oldInfo.data(), oldInfo.size());
  }
  for (size_t i = 0; i < done; ++i) takeBack(base, appends[i].first, points[appends[i].first]);
  return hudsonResult::writeFailed;
}

}  // namespace

std::vector<std::string> ownWindowLines(Door& door) {
  std::vector<std::string> lines;
  const int own = ownWindow(door);
  if (own < 1 || size_t(own) > door.chat.members.size() || door.windows.windowLines == 0)
    return lines;
  const int current = windowMember(door, own).windowRow;
  for (int row = firstTextRow(door, own); row <= current; ++row) lines.push_back(rowText(door, row));
  return lines;
}

std::string messageVersion(const std::string& productVersion) {
  std::string v = productVersion.empty() ? "" : productVersion.substr(1, 3);
  if (endsWith(v, "0")) v = v.substr(0, 1);
  if (productVersion.find('b') != std::string::npos) v += "/b";
  return v;
}

std::vector<std::string> messageTextRecords(const std::vector<std::string>& lines,
                                            const std::string& productVersion) {
  std::vector<std::string> records;
  const auto record = [&](const std::string& content) {
    records.push_back(char(uint8_t(content.size())) + padText(content, msgTextLength - 1));
  };
  std::string messageText = std::string(1, '\x01') + "PID: GABBLER " +
                            messageVersion(productVersion) + cr;
  for (const std::string& line : lines) {
    if (messageText.size() + line.size() < 255) {
      messageText += line + cr;
      continue;
    }
    const size_t head = 255 - messageText.size();
    record(messageText + line.substr(0, head));
    messageText = line.substr(head) + cr;
    // A line longer than a block (not from a window) goes out in whole blocks too.
    while (messageText.size() > 255) {
      record(messageText.substr(0, 255));
      messageText.erase(0, 255);
    }
  }
  if (!messageText.empty()) {
    if (messageText.back() == cr) messageText.pop_back();
    record(messageText);
  }
  return records;
}

int appendHudsonMessage(Files& files, const std::string& basePath, const HudsonMessage& message,
                        const std::function<void(const std::string&)>& progress) {
  const std::string dir = basePath.empty() || endsWith(basePath, "/") ? basePath : basePath + "/";
  OpenBase base(files);
  progress("Locking Messagebase");
  int result = hudsonResult::written;
  for (int f = 0; f < fileCount; ++f) {
    const std::string path = files.resolve(dir + baseFileNames[size_t(f)]);
    if (files.open(path, Access::readWrite, Share::denyNone, openExisting, base.handles[size_t(f)]) !=
        dosError::none) {
      base.handles[size_t(f)] = noHandle;
      result = hudsonResult::cannotOpen;
      break;
    }
    if (files.lock(base.handles[size_t(f)], 0, wholeFile) != dosError::none) {
      result = hudsonResult::cannotLock;
      break;
    }
    base.locked[size_t(f)] = true;
  }
  if (result == hudsonResult::written) {
    progress("Writing to " + dir + "MSGTXT.BBS");
    result = writeUnderLocks(base, message, versionText);
    if (result == hudsonResult::written) progress("Message saved");
  }
  progress("Releasing Messagebase-locks");
  for (int f = fileCount - 1; f >= 0; --f)
    if (base.locked[size_t(f)]) files.unlock(base.handles[size_t(f)], 0, wholeFile);
  for (int f = 0; f < fileCount; ++f)
    if (base.handles[size_t(f)] != noHandle) files.close(base.handles[size_t(f)]);
  return result;
}

int writeHudsonMessage(Door& door, const std::string& recipient, const std::string& subject) {
  HudsonMessage m;
  m.to = recipient;
  m.from = door.session.firstName + " " + door.session.lastName;
  m.subject = subject;
  m.board = door.config.messageArea;
  m.when = door.os.clock->now();
  m.lines = ownWindowLines(door);
  return appendHudsonMessage(*door.os.files, door.config.messageBasePath, m,
                             [&](const std::string& line) { showLocal(door, line); });
}

}  // namespace gabbler
