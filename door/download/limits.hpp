// The BBS's download limits for the caller (LIMITS.CTL, LIMITS.RA, LIMITS.BBS).
#pragma once

#include <cstdint>
#include <string>

#include "door/context.hpp"

namespace gabbler {

// One security level's limits; -1 = no limit.
struct DownloadLimits {
  int32_t dailyKbLimit = -1;
  int32_t fileRatio = -1;
  int32_t kbRatio = -1;
};

constexpr size_t raLimitsRecordSize = 80;
constexpr size_t superBbsLimitsRecordSize = 73;

// Reads the caller's daily KB limit and ratios from the BBS's limits file; a level without
// limits switches downloads off for this run (logged).
void readDownloadLimits(Door& door);

// --- the record and line rules, for the reader and its tests ---

// The word of a LIMITS.RA record that holds the daily limit for this line: 2 (300 bps) to
// 12 (38400), 13 for any other speed and for a local session.
int raSpeedIndex(int32_t commSpeed, bool localMode);
// The same for LIMITS.BBS: 1 (300) to 7 (38400), 3 for any other speed.
int superBbsSpeedIndex(int32_t commSpeed, bool localMode);
// The limits of one record; `record` holds raLimitsRecordSize (superBbsLimitsRecordSize)
// bytes. The level is the record's first word.
DownloadLimits raLimitsRecord(const uint8_t* record, int32_t commSpeed, bool localMode);
DownloadLimits superBbsLimitsRecord(const uint8_t* record, int32_t commSpeed, bool localMode);

enum class LimitsCtlRules { remoteAccess, quickBbs };
// One LIMITS.CTL line: true when its first word is `level`, and then its limits.
bool limitsCtlLine(const std::string& line, int32_t level, LimitsCtlRules rules,
                   int32_t commSpeed, bool localMode, DownloadLimits& limits);

}  // namespace gabbler
