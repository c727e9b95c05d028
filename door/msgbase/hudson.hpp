// The Hudson message base: MSGINFO.BBS, MSGIDX.BBS, MSGTOIDX.BBS, MSGTXT.BBS and MSGHDR.BBS,
// shared with the BBS and the other lines. A message is appended under whole-file locks on
// all five, taken in that order and never waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/context.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace gabbler {

constexpr int msgInfoLength = 406;
constexpr int msgIdxLength = 3;
constexpr int msgToIdxLength = 36;
constexpr int msgTextLength = 256;
constexpr int msgHeaderLength = 187;

// Outcomes of writing a message.
namespace hudsonResult {
constexpr int written = 0;
constexpr int cannotOpen = 1;    // a file is missing or may not be opened
constexpr int cannotLock = 6;    // someone else holds a file's lock
constexpr int writeFailed = 7;   // a read or write failed; everything was taken back
constexpr int baseFull = 8;      // the message numbers (or text blocks) are used up
constexpr int baseDamaged = 9;   // MSGINFO.BBS does not hold a usable record
}  // namespace hudsonResult

struct HudsonMessage {
  std::string to, from, subject;
  int board = 1;                   // 1..200
  platform::DateTime when;
  std::vector<std::string> lines;  // the window lines, without line ends
};

// The identification line's version: "V2.51" gives "2.5", "V2.01" "2", "V2.51b" "2.5/b".
std::string messageVersion(const std::string& productVersion);

// The MSGTXT.BBS records of a message: the identification line and the lines, CR after
// each, in 256-byte records (length byte, up to 255 bytes, blank padding).
std::vector<std::string> messageTextRecords(const std::vector<std::string>& lines,
                                            const std::string& productVersion);

// Appends the message to the base in `basePath` (ending in "/"). `progress` gets the
// local lines ("Locking Messagebase", ...). On any failure after the locks are held the
// appended files are cut back to what they held and MSGINFO.BBS is left as it was.
int appendHudsonMessage(platform::Files& files, const std::string& basePath,
                        const HudsonMessage& message,
                        const std::function<void(const std::string&)>& progress);

// The lines of the caller's own window, from its first to its current line.
std::vector<std::string> ownWindowLines(Door& door);

// The door's message: from the caller, to `recipient`, on messageArea, now. The local
// lines go through showLocal.
int writeHudsonMessage(Door& door, const std::string& recipient, const std::string& subject);

}  // namespace gabbler
