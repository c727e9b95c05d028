/*
 * Turns the caller's security level and line speed into a daily KB limit and two ratios, and
 * stores them in the session. readDownloadLimits picks the source by BBS type: binary records go
 * through findRecord and a record decoder, text lines through limitsCtlLine. The session's level,
 * speed and local flag must be set before it runs, because they choose the entry and the value
 * within it. It also turns off ratio checks that have no positive ratio, and downloading itself
 * when no entry matches the level.
 */
#include "door/download/limits.hpp"

#include <vector>

#include "common/bytes.hpp"
#include "common/text.hpp"
#include "door/download/text_lines.hpp"
#include "door/session/log.hpp"
#include "door/session/numbers.hpp"
#include "platform/files.hpp"

namespace gabbler {

using namespace platform;

namespace {

// Splits at blanks only: a run of blanks gives no empty words, and a tab stays part of its word.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After the last word this is npos, from which the next search finds nothing, so the loop
    // ends.
    at = end;
  }
  return out;
}

// The word of LIMITS.CTL (counted from 1) that holds the limit at exactly this speed; 0
// when the speed has none.
int ctlSpeedWord(int32_t commSpeed) {
  // Words count from 1, so the 0 for an unlisted speed matches no word and leaves the choice to
  // limitsCtlLine's other rules.
  switch (commSpeed) {
    case 300: return 3;
    case 1200: return 4;
    case 2400: return 5;
    case 4800: return 6;
    case 9600: return 7;
    default: return 0;
  }
}

// Reads fixed-size records until the one of `level`; false at the end of the file or a
// read error.
bool findRecord(Files& files, const std::string& path, int32_t level, size_t size,
                std::vector<uint8_t>& record) {
  Handle h = noHandle;
  if (files.open(path, Access::read, Share::denyNone, openExisting, h) != dosError::none)
    return false;
  record.assign(size, 0);
  bool found = false;
  for (int64_t position = 0;; position += int64_t(size)) {
    size_t got = 0;
    // A short read ends the search too, so a cut-off last record is never taken for a match.
    if (files.read(h, position, record.data(), size, got) != dosError::none || got < size) break;
    if (int32_t(getU16(record.data())) == level) {
      found = true;
      break;
    }
  }
  files.close(h);
  return found;
}

}  // namespace

// Counts 16-bit words from 0, word 0 being the level: 9600 bps gives 7, which is byte 14 of the
// record. The highest index, 13, is byte 26, just before the ratios at 28.
int raSpeedIndex(int32_t commSpeed, bool localMode) {
  if (localMode) return 13;
  switch (commSpeed) {
    case 300: return 2;
    case 1200: return 3;
    case 2400: return 4;
    case 4800: return 5;
    case 7200: return 6;
    case 9600: return 7;
    case 12000: return 8;
    case 14400: return 9;
    case 16800: return 10;
    case 19200: return 11;
    case 38400: return 12;
    default: return 13;
  }
}

// An unlisted speed and a local session share the word of 2400 bps, byte 6 of the record.
int superBbsSpeedIndex(int32_t commSpeed, bool localMode) {
  if (localMode) return 3;
  switch (commSpeed) {
    case 300: return 1;
    case 1200: return 2;
    case 2400: return 3;
    case 4800: return 4;
    case 9600: return 5;
    case 19200: return 6;
    case 38400: return 7;
    default: return 3;
  }
}

// The fields are unsigned words, so every value read is 0 to 65535.
DownloadLimits raLimitsRecord(const uint8_t* record, int32_t commSpeed, bool localMode) {
  DownloadLimits l;
  l.dailyKbLimit = getU16(record + 2 * raSpeedIndex(commSpeed, localMode));
  l.fileRatio = getU16(record + 28);
  l.kbRatio = getU16(record + 30);
  return l;
}

// The KB ratio comes before the file ratio here, the reverse of LIMITS.RA. A stored 0 stays a
// limit of 0, since an unsigned word cannot give the -1 that means no limit.
DownloadLimits superBbsLimitsRecord(const uint8_t* record, int32_t commSpeed, bool localMode) {
  DownloadLimits l;
  l.dailyKbLimit = getU16(record + 2 * superBbsSpeedIndex(commSpeed, localMode));
  l.kbRatio = getU16(record + 18);
  l.fileRatio = getU16(record + 20);
  return l;
}

// Fields for which the line has no word keep the value they came in with, which is -1 when
// readDownloadLimits calls.
bool limitsCtlLine(const std::string& line, int32_t level, LimitsCtlRules rules,
                   int32_t commSpeed, bool localMode, DownloadLimits& limits) {
  const std::vector<std::string> w = words(line);
  if (w.empty() || number32(w[0]) != level) return false;
  const int speedWord = ctlSpeedWord(commSpeed);
  const int count = int(w.size());
  if (rules == LimitsCtlRules::remoteAccess) {
    if (localMode) {
      // Every word is taken as the limit in turn: the last one wins.
      limits.dailyKbLimit = number32(w.back());
      // The ratios stay untouched in a local session.
      return true;
    }
    bool matched = false;
    for (int word = 3; word <= count && word <= 9; ++word) {
      const int32_t value = number32(w[size_t(word - 1)]);
      if (word <= 7 && word == speedWord) {
        limits.dailyKbLimit = value;
        matched = true;
      } else if (word == 8) {
        limits.fileRatio = value;
      } else if (word == 9) {
        limits.kbRatio = value;
      }
    }
    // A line without ratio words gives its last word to an unlisted speed: "20 60 100 200 400" at
    // 14400 bps sets 400, while at 1200 bps word 4 has already set 200.
    if (!matched && count >= 3 && count <= 7) limits.dailyKbLimit = number32(w.back());
    return true;
  }
  // QuickBBS: no ratio words; word 8 (any word after the level in a local session) sets the
  // limit and ends the line.
  for (int word = 2; word <= count; ++word) {
    const int32_t value = number32(w[size_t(word - 1)]);
    // Word 2 ends a local session's line at once; on a remote line word 8 replaces what the
    // speed's word set before it.
    if (localMode || word >= 8) {
      limits.dailyKbLimit = value;
      break;
    }
    if (word >= 3 && word == speedWord) limits.dailyKbLimit = value;
  }
  return true;
}

void readDownloadLimits(Door& door) {
  SessionState& s = door.session;
  Files& files = *door.os.files;
  DownloadLimits limits;
  bool found = false;
  // Called only in the branch taken, so the local screen names just the file that is really read.
  const auto path = [&](const std::string& name) {
    showLocal(door, "Reading " + s.bbsEnvDir + name);
    return files.resolve(s.bbsEnvDir + name);
  };
  const int type = door.config.bbsType;
  const bool raNew = isBbs(door.config, BbsType::remoteAccess) && door.config.raVersion == 1;
  const bool raOld = isBbs(door.config, BbsType::remoteAccess) && door.config.raVersion != 1;
  std::vector<uint8_t> record;
  if (raNew) {
    if (findRecord(files, path("LIMITS.RA"), s.securityLevel, raLimitsRecordSize, record)) {
      limits = raLimitsRecord(record.data(), s.commSpeed, s.localMode);
      found = true;
    }
  } else if (type == int(BbsType::superBbs)) {
    if (findRecord(files, path("LIMITS.BBS"), s.securityLevel, superBbsLimitsRecordSize,
                   record)) {
      limits = superBbsLimitsRecord(record.data(), s.commSpeed, s.localMode);
      found = true;
    }
  } else if (raOld || type == int(BbsType::quickBbs)) {
    const LimitsCtlRules rules = raOld ? LimitsCtlRules::remoteAccess : LimitsCtlRules::quickBbs;
    readTextLines(files, path("LIMITS.CTL"), Share::denyWrite, [&](const std::string& line) {
      // Each line overwrites the result, so reading has to stop at the match or a later line would
      // reset it.
      found = limitsCtlLine(line, s.securityLevel, rules, s.commSpeed, s.localMode, limits);
      return !found;
    });
  } else {
    writeLog(door, "Unable to find ratiodata for this BBS, DOWNLOADING IS ONLY LIMITED BY USERS TIME!!");
    writeLog(door, "Disable Downloading with GBSETUP if you do not want this.");
    // Counts as found so that the check at the end leaves downloading on; the limits stay at -1.
    found = true;
  }
  s.dailyKbLimit = limits.dailyKbLimit;
  s.fileRatio = limits.fileRatio;
  s.kbRatio = limits.kbRatio;
  // A ratio of 0 or -1 cannot serve as a bound: with -1, the file search would refuse every file
  // the ratio applies to. These settings are only switched off here, never on.
  if (door.settings.useFileRatio && s.fileRatio <= 0) door.settings.useFileRatio = false;
  if (door.settings.useKbRatio && s.kbRatio <= 0) door.settings.useKbRatio = false;
  if (!found) {
    writeLog(door, "No Ratio/KBlimits defined for Level " + decimal(s.securityLevel) +
                       ", Downloading Disabled");
    door.settings.downloadAllowed = false;
  }
}

}  // namespace gabbler
