// The page tune: picking it, reading it and playing it one line per step.
#pragma once

#include <string>
#include <string_view>

#include "door/context.hpp"

namespace gabbler {

// One line of a tune file as played.
struct TuneLine {
  enum class Kind { ignored, tone, wait };
  Kind kind = Kind::ignored;
  int hertz = 0;  // tone: frequency
  int ticks = 0;  // tone or wait: length in clock ticks (the sixths of a tick divided by 6)
};

// Reads a line: "TONE f d" (d in sixths of a tick, at most three digits are read),
// "WAIT n" (sixths of a tick), anything else is ignored. Missing or unreadable numbers
// count as 0; so do numbers beyond 16 bits. Negative lengths wait for nothing.
TuneLine parseTuneLine(std::string_view line);

// Chooses the tune: the configured file, or a random file of the configured directory
// (fatalError when that holds none). Sets tunePathName and tuneName.
void pickTuneFile(Door& door);

// Opens the picked tune and starts it.
void startTune(Door& door);

// One step of a playing tune (the input poll calls it when no key came): ends the tune
// at its end or when the sysop types; otherwise, once the sounding tone or the pause is
// over, starts the next line. Never waits.
void playTuneStep(Door& door);

// The idle step's part: stops a tune that played longer than tuneMaxSeconds, and
// silences a tone whose time is up even while the door waits elsewhere.
void tuneIdleStep(Door& door);

// Stops the tune without a suggestion (the time limit, or company in the chat).
void stopTune(Door& door);

// The chat was rebuilt: once someone else is in it, a tune stops.
void stopTuneForCompany(Door& door);

}  // namespace gabbler
