// Paging the sysop: tune, lights, the page waiting and who may page.
#pragma once

#include <cstdint>
#include <string>

namespace gabbler {

// What the playing tune waits for between calls of its step.
enum class TuneWait {
  none,  // the next line may be read
  tone,  // a tone sounds until the deadline; its GBP frame goes when it ends
  pause, // a WAIT line: silence until the deadline
};

struct PagingState {
  int16_t pagesStatistic = 0;  // pages of this call, for the statistics
  bool userPaged = false;      // a page waits for the sysop
  std::string pageReason;      // the reason given for a "/Z" page
  bool page24Hours = false;    // GB24PAGE.CTL: this caller pages at any hour
  bool noPaging = false;       // GBNOPAGE.CTL: this caller may not page

  // The tune on the speaker. It advances one line per step and never sleeps: a tone or a
  // pause is a deadline the idle step's waits run up to, so the chat goes on meanwhile.
  bool tunePlaying = false;
  int32_t tuneStartTicks = 0;
  std::string tunePathName;     // full path of the tune being played
  std::string tuneName;         // "a tune", or the picked file's name without extension
  int tuneFile = -1;            // the open tune (a platform::Handle), -1 when closed
  int64_t tunePosition = 0;     // next byte of the tune file to read
  bool tuneAtEnd = false;       // the last line has been read
  TuneWait tuneWait = TuneWait::none;
  int32_t tuneWaitStart = 0;    // tick count when the tone or pause began
  int32_t tuneWaitTicks = 0;    // its length in ticks
  int toneHertz = 0;            // the tone of the current line, for its GBP frame
  int toneTicks = 0;            // and its length as written, also under Scroll Lock
  bool toneSounding = false;    // the local speaker is on

  // The keyboard lock lights.
  bool ledsSaved = false;       // the start-up states below were taken
  bool savedNumLock = false;
  bool savedScrollLock = false;
  int ledPhase = 0;             // which half of the flashing pattern was shown last
  int32_t ledLastTicks = 0;     // tick count of the last flashing step
};

}  // namespace gabbler
