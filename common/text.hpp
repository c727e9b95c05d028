// Small text helpers shared by the door and the setup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gabbler {

std::string trim(std::string_view s);       // blanks off both ends
std::string trimRight(std::string_view s);  // trailing blanks off
std::string trimLeft(std::string_view s);
std::string upper(std::string_view s);      // ASCII letters only; CP437 bytes above 127 stay
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string padRight(std::string_view s, size_t width);  // pads, never cuts
std::string padLeft(std::string_view s, size_t width);   // right-aligns, never cuts
std::string cut(std::string_view s, size_t width);
bool endsWith(std::string_view s, std::string_view tail);
// A directory with exactly one "/" at its end (an empty one stays empty).
std::string withSlash(const std::string& directory);
bool startsWith(std::string_view s, std::string_view head);

// The numeric value of a text the way the door reads numbers: optional leading blanks,
// an optional "-", then the leading digits; no digits gives 0. Saturates instead of
// overflowing so that a caller-supplied number can never wrap into something odd.
int64_t numberPrefix(std::string_view s);

// Decimal text of a number, no padding.
std::string decimal(int64_t v);
// Two-digit zero-padded number ("07").
std::string twoDigits(int v);

// Three-letter month abbreviation (1..12) from the month table the door writes dates with.
std::string monthName(int month);

}  // namespace gabbler
