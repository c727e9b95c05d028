// Typed-text writer, per-member readers and event polling.
#pragma once

#include <cstdint>
#include <string>

namespace gabbler {

struct TextFlowState {
  // Writer: the QuickType buffer and copies of the own TextRecord.
  std::string typedBuffer;     // typed but not yet written
  int16_t typedCount = 0;      // keystrokes in typedBuffer
  bool flushNow = false;       // write at the next call even when the buffer is not full
  std::string ownText;         // the valid part of the own record's text area
  int16_t ownLength = 0;       // textLength of the own record
  int16_t ownGeneration = 0;   // generation of the own record
  // When the own record was last written, and when the writes after the writer's last
  // quiet spell began; the same for the write that completed the record's first 200
  // bytes. A shift waits until the readers must have read what it drops.
  bool ownWritten = false;     // written since the entry
  int32_t lastWriteTick = 0;
  int32_t burstStartTick = 0;
  int32_t dropWriteTick = 0;
  int32_t dropBurstTick = 0;

  // Readers.
  bool inputWaits = false;     // the last text poll stopped for the caller's waiting input
  int16_t pollStart = 1;       // the other member the next text poll starts with
  // Polls in a row that found a member's record locked by its owner, who is writing new
  // text into it right now; the idle step then looks again at once instead of at the next
  // tick (the unlock itself wakes nobody).
  int16_t busyPolls = 0;
  // Changes of the exchange directory the idle step saw, and how many of them the last
  // full text poll had seen. A quiet member is read at once after a change: a paste or a
  // macro may write more than a shift of his record before his next regular read.
  uint32_t exchangeChanges = 0;
  uint32_t changesPolled = 0;

  bool broadcastBusy = false;  // a broadcast runs (a nested one returns at once)
  int32_t lastEventPoll = 0;   // tick count of the last event poll
};

}  // namespace gabbler
